#pragma once
// One view of the camera rig (CameraController::CameraPreset): a chase or fixed view whose
// camera offset grows with the size of the vehicle, or a first-person view from the car's
// mount. A plain record in the controller's list, edited in the player controller's template.
//
// The holder's pose for the smallest and the largest vehicle comes from two marker objects in
// the template; Init() copies them into the Get...Local... fields and destroys the markers.
// Its operations are defined in CameraController.cpp.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

struct CameraPreset {
    std::string PresetName;              // label of the view
    bool IsFirstPerson = false;          // from the car's FirstPersonCameraPos
    bool CheckObstacles = false;         // keep the camera in front of walls
    float LookingBackLimitAngle = 170;   // degrees, first person: largest head yaw
    float LookingBackXOffset = 0.15f;    // m, first person: sideways head slide at full yaw
    engine::Ref<engine::Transform> MinCameraLocalPosition; // marker: holder pose for the smallest vehicle
    engine::Ref<engine::Transform> MaxCameraLocalPosition; // marker: holder pose for the largest vehicle
    float MinTargetVehicleSize = 5;      // m, vehicle size that gets the min pose
    float MaxTargetVehicleSize = 40;     // m, vehicle size that gets the max pose
    float VelocityMultiplier = 0;        // m the root moves ahead at speed 100 and above; 0 = off
    bool EnableGForceOffset = false;     // lean the camera with acceleration
    float AccelerationGForceMultiplier = 20; // lean per m/s of smoothed speed change, speeding up
    float BrakeGForceMultiplier = 10;    // the same, slowing down
    float GForceLerp = 0.01f;            // 0..1, smoothing of the speed change per physics step
    bool EnableRotation = false;         // follow the car's heading (false: fixed world orientation)
    bool OnlyYRotation = false;          // follow the heading in yaw only
    float MinVerticalAngle = -15;        // degrees, lowest manual pitch
    float MaxVerticalAngle = 40;         // degrees, highest manual pitch
    float SetRotationSpeed = 5;          // 1/s, rate of all rotation smoothing
    float AdditionalRotationMultiplier = 0.5f; // share of the slide angle the chase view turns by
    float StandardFOV = 60;              // degrees at rest
    float BoostFOV = 75;                 // degrees at full boost
    float SpeedFOVOffset = 30;           // degrees added at a speed of 100
    float ChangeFovSpeed = 5;            // 1/s, rate of field-of-view smoothing
    float SplitScreenFOVMultiplayer = 0.66f; // kept for content; split screen is never on
    bool EnableShake = true;             // speed shake
    engine::Vector2 ShakeCameraRadius{0.08f, 0.08f}; // m, largest shake offset in local x and y
    float ShakeSpeed = 1;                // m/s of the shake offset
    float MinSpeedForStartShake = 15;    // m/s where shaking starts
    float MaxSpeedForMaxShake = 60;      // m/s of full shake

    // Holder poses, taken from the markers by Init(); loadable so that clones keep them.
    engine::Vector3 GetMinLocalPosition{0.f};
    engine::Quaternion GetMinLocalRotation = engine::math::Identity();
    engine::Vector3 GetMaxLocalPosition{0.f};
    engine::Quaternion GetMaxLocalRotation = engine::math::Identity();

    // Takes the poses from the markers and destroys the markers' objects. A missing max
    // marker gives the min pose for every size. First-person views only drop the markers.
    void Init();
    // The holder's local position for a vehicle of `targetSize` m: zero in first person.
    engine::Vector3 GetLocalPosition(float targetSize) const;
    // The holder's local rotation for a vehicle of `targetSize` m: identity in first person.
    engine::Quaternion GetLocalRotation(float targetSize) const;
    // 0 at MinTargetVehicleSize or below, 1 at MaxTargetVehicleSize or above.
    float SizeFraction(float targetSize) const;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("PresetName", &CameraPreset::PresetName);
        type.Field("IsFirstPerson", &CameraPreset::IsFirstPerson);
        type.Field("CheckObstacles", &CameraPreset::CheckObstacles);
        type.Field("LookingBackLimitAngle", &CameraPreset::LookingBackLimitAngle);
        type.Field("LookingBackXOffset", &CameraPreset::LookingBackXOffset);
        type.Field("MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition);
        type.Field("MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition);
        type.Field("MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize);
        type.Field("MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize);
        type.Field("VelocityMultiplier", &CameraPreset::VelocityMultiplier);
        type.Field("EnableGForceOffset", &CameraPreset::EnableGForceOffset);
        type.Field("AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier);
        type.Field("BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier);
        type.Field("GForceLerp", &CameraPreset::GForceLerp);
        type.Field("EnableRotation", &CameraPreset::EnableRotation);
        type.Field("OnlyYRotation", &CameraPreset::OnlyYRotation);
        type.Field("MinVerticalAngle", &CameraPreset::MinVerticalAngle);
        type.Field("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle);
        type.Field("SetRotationSpeed", &CameraPreset::SetRotationSpeed);
        type.Field("AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier);
        type.Field("StandardFOV", &CameraPreset::StandardFOV);
        type.Field("BoostFOV", &CameraPreset::BoostFOV);
        type.Field("SpeedFOVOffset", &CameraPreset::SpeedFOVOffset);
        type.Field("ChangeFovSpeed", &CameraPreset::ChangeFovSpeed);
        type.Field("SplitScreenFOVMultiplayer", &CameraPreset::SplitScreenFOVMultiplayer);
        type.Field("EnableShake", &CameraPreset::EnableShake);
        type.Field("ShakeCameraRadius", &CameraPreset::ShakeCameraRadius);
        type.Field("ShakeSpeed", &CameraPreset::ShakeSpeed);
        type.Field("MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake);
        type.Field("MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake);
        type.Field("GetMinLocalPosition", &CameraPreset::GetMinLocalPosition);
        type.Field("GetMinLocalRotation", &CameraPreset::GetMinLocalRotation);
        type.Field("GetMaxLocalPosition", &CameraPreset::GetMaxLocalPosition);
        type.Field("GetMaxLocalRotation", &CameraPreset::GetMaxLocalRotation);
    }
};

} // namespace game
