#pragma once
// The player's driving HUD, bound to the driven vehicle with the input and the camera rig:
// speed with its unit, gear, rpm needle and fill (needle, gear text and gear ring fade to the
// colour of the rpm band near the rev limiter), turbo gauge, boost bar, hand-brake, ABS and
// traction-control lamps, and a top-view damage diagram (one icon per wheel, one for the
// engine) coloured by each part's health.
//
// Every element is a reference into the HUD template. Binding builds the damage diagram and
// shows the turbo and boost gauges only for engines that have them; unbinding removes the
// wheel icons and every health handler. The shown gear and the rpm band persist across
// rebinding, so the previous car's gear text and colour stay until the new car differs.
//
// The tachometer's dial is built for each car it binds to: a number every RpmNumberStep rpm
// (the thousands, 0 to MaxRPM / 1000), a major tick at each number and a minor tick half way,
// all cloned from templates and laid on the needle's sweep; the orange and red bands are ring
// arcs rotated and filled to start where the rpm colour turns medium and high (the engine's
// red line, CutOffRPM - HighRpmMargin) and run to MaxRPM. Ticks and numbers in the red band
// take HighRpmColor. Unbinding removes the clones.
//
// A vehicle that is not a car shows only its speed. While bound, the telemetry record gets
// "hud": {"speed": <speed text>, "gear": <gear text>}.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/InitializePlayer.h"

namespace game {

class DamageableObject;

class CarStateUI : public InitializePlayer {
public:
    enum class RpmState { Low = 0, Medium = 1, High = 2 };

    static constexpr const char* NeutralGear = "N";
    static constexpr const char* RearGear = "R";
    static constexpr const char* MilesUnit = "mph";
    static constexpr const char* KilometresUnit = "kmh";
    // Band edges below the engine's CutOffRPM: above CutOffRPM - 300 High, above - 1500 Medium.
    static constexpr float HighRpmMargin = 300;
    static constexpr float MediumRpmMargin = 1500;
    // Per-second rates of the needle smoothing and of the warning lamps' fade-out.
    static constexpr float RpmFollowSpeed = 15;
    static constexpr float IconFadeSpeed = 10;

    // ---- settings
    float UpdateSpeedTime = 0; // s between speed text refreshes; 0: every frame
    engine::Ref<engine::Text> CurrentSpeedText;
    engine::Ref<engine::Text> CurrentGearText; // also tinted by the rpm colour
    engine::Ref<engine::Text> MeasurementUnits;
    engine::Ref<engine::Image> GearCircleImage; // ring around the gear; tinted by the rpm colour
    engine::Ref<engine::Image> ArrowImage;      // rpm needle; tinted by the rpm colour
    engine::Ref<engine::Transform> ArrowRotateTransform; // rpm needle pivot, turned about local z
    float ZeroRpmArrowAngle = 0;                // degrees at 0 rpm
    float MaxRpmArrowAnle = 0;                  // degrees at MaxRPM
    engine::Ref<engine::Image> MajorTickTemplate; // cloned at every number of the dial
    engine::Ref<engine::Image> MinorTickTemplate; // cloned half way between numbers
    engine::Ref<engine::Text> RpmNumberTemplate;  // cloned once per number
    float TickRadius = 90;   // UI units from the needle pivot to the ticks' pivots
    float NumberRadius = 68; // UI units from the needle pivot to the numbers' centres
    float RpmNumberStep = 1000; // rpm between numbers; the number shown is rpm / 1000
    engine::Ref<engine::Image> MediumBandImage; // radially filled ring: medium band to the red line
    engine::Ref<engine::Image> RedBandImage;    // radially filled ring: red line to MaxRPM
    engine::Ref<engine::Image> FillTachometrImage;
    float ZeroRpmFill = 0; // fill amount at 0 rpm
    float MaxRpmFill = 0;  // fill amount at MaxRPM
    engine::Color LowRpmColor;
    engine::Color MediumRpmColor;
    engine::Color HighRpmColor;
    float ChangeColorSpeed = 10; // fraction of the colour fade per second; <= 0 switches at once
    engine::Ref<engine::SceneObject> TurboStateGO; // shown only for engines with a turbo
    engine::Ref<engine::Transform> TurboArrowTransform;
    float ZeroTurboAngle = 0;   // degrees at no boost pressure
    float MaxTurboAngle = -90;  // degrees at full boost pressure
    engine::Ref<engine::SceneObject> BoostStateGO; // shown only for engines with boost
    engine::Ref<engine::Image> BoostFillImage;
    float ZeroBoostFillAmount = 0; // fill amount with an empty reserve
    float MaxBoostFillAmount = 1;  // fill amount with a full reserve
    engine::Ref<engine::Image> ABSIcon;       // optional
    engine::Ref<engine::Image> TCSIcon;       // optional
    engine::Ref<engine::Image> HandbrakeIcon; // optional
    engine::Ref<engine::Image> WheelImageRef; // template icon, cloned once per wheel
    engine::Ref<engine::Image> EngineImage;
    engine::Color FullHPPartColor;
    engine::Color HightHPPartColor;
    engine::Color LowHPPartColor;
    engine::Color DeadPartColor;
    float MaxLocalDistanceBetweenWheels = 20; // UI units from the diagram centre to the outermost wheel
    // Split-screen placement, kept for content; split screen is never on.
    engine::Vector2 AnchorMinP1{1.f, 0.5f};
    engine::Vector2 AnchorMaxP1{1.f, 0.5f};
    engine::Vector2 AnchorPosP1{-20.f, 20.f};
    engine::Vector2 AnchorMinP2{1.f, 0.f};
    engine::Vector2 AnchorMaxP2{1.f, 0.f};
    engine::Vector2 AnchorPosP2{-20.f, 20.f};
    float SplitScreenLocalScaleMultiplier = 0.7f;

    // ---- run-time state
    // The health handlers of one watched part, kept so that they can be removed again.
    struct PartAction {
        engine::Ref<DamageableObject> Part;
        engine::SubscriptionId OnChangeHealth = 0;
        engine::SubscriptionId OnDeath = 0;
    };
    int CurrentGear = 0; // gear shown: -1 reverse, 0 neutral or shifting, 1..N
    float UpdateSpeedTimer = 0;
    float RPMPercent = 0; // smoothed EngineRPM / MaxRPM
    RpmState CurrentRpmState = RpmState::Low;
    // The rpm colour fade, advanced by OnUpdate: a routine per band change would take routine
    // memory from the heap at the first fade of each size.
    bool FadingRpmColor = false;
    engine::Color RpmFadeFrom;
    engine::Color RpmFadeTo;
    float RpmFadeProgress = 0; // share of the fade done, 0..1
    std::vector<engine::Ref<engine::Image>> WheelImages; // one clone per wheel while bound
    std::vector<engine::Ref<engine::SceneObject>> DialMarks; // ticks and numbers while bound
    std::unordered_map<const DamageableObject*, PartAction> ActionsDict;

    // The band of an rpm for an engine whose limiter starts at cutOffRpm (strict thresholds).
    static RpmState RpmStateFor(float rpm, float cutOffRpm);
    // The text of a gear: "R" below 0, "N" at 0, else the number.
    static std::string GearText(int gear);
    // The needle's angle at an rpm, on the sweep from ZeroRpmArrowAngle to MaxRpmArrowAnle.
    float RpmAngle(float rpm, float maxRpm) const;
    // The speed text: nearest whole number, halves to even.
    static std::string SpeedText(float speedInHour);
    // Name of a wheel icon clone: "{0}_{1}" with the template icon's name and the wheel's index.
    static std::string WheelImageName(const std::string& templateName, int index);

    // Binds like the base, then shows the car's gauges, builds the damage diagram and turns
    // the warning lamps off. False when the base binding fails.
    bool Initialize(VehicleController* vehicle) override;
    // Removes every health handler and wheel icon, then unbinds like the base.
    void Uninitialize() override;

    // The per-frame steps, in the order OnUpdate runs them; all but UpdateSpeed expect a car.
    void UpdateSpeed();
    void UpdateGear();
    void UpdateTachometr();
    void UpdateColors();
    void UpdateTurbo();
    void UpdateBoost();
    void UpdateDashboard();

    // Starts fading the gear text, gear ring and needle from the gear text's colour to
    // targetColor, a ChangeColorSpeed share a second; the first share is taken at once.
    void StartRpmColorFade(const engine::Color& targetColor);
    // One frame of the fade under way, if any; the last frame lands on the target.
    void AdvanceRpmColorFade();
    // Colours one diagram icon from the part's HealthPercent.
    void OnChangeHealthPart(const DamageableObject* part, engine::Image* image) const;

    // Shows the unit of the game settings and adds the telemetry provider.
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        InitializePlayer::Reflect(type);
        type.Field("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime);
        type.Field("CurrentSpeedText", &CarStateUI::CurrentSpeedText);
        type.Field("CurrentGearText", &CarStateUI::CurrentGearText);
        type.Field("MeasurementUnits", &CarStateUI::MeasurementUnits);
        type.Field("GearCircleImage", &CarStateUI::GearCircleImage);
        type.Field("ArrowImage", &CarStateUI::ArrowImage);
        type.Field("ArrowRotateTransform", &CarStateUI::ArrowRotateTransform);
        type.Field("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle);
        type.Field("MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle);
        type.Field("MajorTickTemplate", &CarStateUI::MajorTickTemplate);
        type.Field("MinorTickTemplate", &CarStateUI::MinorTickTemplate);
        type.Field("RpmNumberTemplate", &CarStateUI::RpmNumberTemplate);
        type.Field("TickRadius", &CarStateUI::TickRadius);
        type.Field("NumberRadius", &CarStateUI::NumberRadius);
        type.Field("RpmNumberStep", &CarStateUI::RpmNumberStep);
        type.Field("MediumBandImage", &CarStateUI::MediumBandImage);
        type.Field("RedBandImage", &CarStateUI::RedBandImage);
        type.Field("FillTachometrImage", &CarStateUI::FillTachometrImage);
        type.Field("ZeroRpmFill", &CarStateUI::ZeroRpmFill);
        type.Field("MaxRpmFill", &CarStateUI::MaxRpmFill);
        type.Field("LowRpmColor", &CarStateUI::LowRpmColor);
        type.Field("MediumRpmColor", &CarStateUI::MediumRpmColor);
        type.Field("HighRpmColor", &CarStateUI::HighRpmColor);
        type.Field("ChangeColorSpeed", &CarStateUI::ChangeColorSpeed);
        type.Field("TurboStateGO", &CarStateUI::TurboStateGO);
        type.Field("TurboArrowTransform", &CarStateUI::TurboArrowTransform);
        type.Field("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle);
        type.Field("MaxTurboAngle", &CarStateUI::MaxTurboAngle);
        type.Field("BoostStateGO", &CarStateUI::BoostStateGO);
        type.Field("BoostFillImage", &CarStateUI::BoostFillImage);
        type.Field("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount);
        type.Field("MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount);
        type.Field("ABSIcon", &CarStateUI::ABSIcon);
        type.Field("TCSIcon", &CarStateUI::TCSIcon);
        type.Field("HandbrakeIcon", &CarStateUI::HandbrakeIcon);
        type.Field("WheelImageRef", &CarStateUI::WheelImageRef);
        type.Field("EngineImage", &CarStateUI::EngineImage);
        type.Field("FullHPPartColor", &CarStateUI::FullHPPartColor);
        type.Field("HightHPPartColor", &CarStateUI::HightHPPartColor);
        type.Field("LowHPPartColor", &CarStateUI::LowHPPartColor);
        type.Field("DeadPartColor", &CarStateUI::DeadPartColor);
        type.Field("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels);
        type.Field("AnchorMinP1", &CarStateUI::AnchorMinP1);
        type.Field("AnchorMaxP1", &CarStateUI::AnchorMaxP1);
        type.Field("AnchorPosP1", &CarStateUI::AnchorPosP1);
        type.Field("AnchorMinP2", &CarStateUI::AnchorMinP2);
        type.Field("AnchorMaxP2", &CarStateUI::AnchorMaxP2);
        type.Field("AnchorPosP2", &CarStateUI::AnchorPosP2);
        type.Field("SplitScreenLocalScaleMultiplier", &CarStateUI::SplitScreenLocalScaleMultiplier);
    }

private:
    // Colours `image` from `part` now and on every health change (and death) of the part.
    void WatchPart(DamageableObject& part, engine::Image& image);
    void UnwatchParts();
    // Clones the ticks and numbers for the car's MaxRPM and turns the bands to its red line.
    void BuildDial(const CarController& car);
    void ClearDial();
    // Rotates and fills a radially filled ring so that it covers the sweep from one rpm to another.
    void PlaceArc(engine::Image* arc, float fromRpm, float toRpm, float maxRpm) const;
    void ApplyRpmColor(const engine::Color& color);
};

} // namespace game
