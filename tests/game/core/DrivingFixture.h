#pragma once
// The content car and truck on real physics: the game's content folders, the ground
// detection prefab, flat triangle-mesh strips with surface markers, and a scripted driver.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/core/Wheel.h"
#include "game/game/GameTypes.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace gametest {

class DrivingFixture : public testing_support::RuntimeFixture {
protected:
    static constexpr float Step = 0.02f; // s, one fixed step per frame

    void SetUp() override {
        RuntimeFixture::SetUp();
        // Every type content can name: the settings load the player's templates (camera rig,
        // HUD, UI), and a type missing here is an error line per object of every template.
        game::RegisterGameTypes();
        _PreviousFolders = engine::Resources::ContentFolders();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(
            {std::string(WHEELHOUSE_SOURCE_DIR) + "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
        game::B::Reset();
        engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(_PreviousFolders);
        game::B::Reset();
    }

    // An empty scene with the ground detection, for the next case of a table.
    void FreshScene() {
        engine::Runtime::Get().Reset();
        engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    }

    // A flat static strip at height 0 from (x0, z0) to (x1, z1) in tiles of at most 20 m, marked
    // with `surface` (none for Default).
    engine::SceneObject& Strip(const std::string& name, float x0, float x1, float z0, float z1,
                               game::GroundType surface) {
        const int nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / 20.f)));
        const int nz = std::max(1, static_cast<int>(std::ceil((z1 - z0) / 20.f)));
        std::unique_ptr<engine::Mesh> mesh = engine::MeshBuilder::Plane({x1 - x0, z1 - z0}, nx, nz);
        engine::SceneObject& strip = CurrentScene().CreateObject(name);
        strip.GetTransform().SetPosition(engine::Vector3((x0 + x1) * 0.5f, 0.f, (z0 + z1) * 0.5f));
        strip.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh.get());
        if (surface != game::GroundType::Default) strip.AddComponent<game::ObjectGroundEntity>().GroundType = surface;
        _Meshes.push_back(std::move(mesh));
        return strip;
    }
    // A long asphalt runway along +Z, 40 m wide, from z = -50 to `length`.
    void Runway(float length = 1200.f) { Strip("Runway", -20.f, 20.f, -50.f, length, game::GroundType::Asphalt); }

    // The content vehicle `prefab` at `position` facing +Z (turned by `yaw` degrees), driven by
    // a scripted driver with `entries`.
    game::CarController& Spawn(const std::string& prefab, const engine::Vector3& position,
                               std::vector<game::ScriptedControlEntry> entries = {}, float yaw = 0.f) {
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>(prefab));
        EXPECT_NE(root, nullptr);
        root->GetTransform().SetPositionAndRotation(position, engine::math::Euler(engine::Vector3(0, yaw, 0)));
        auto& driver = root->AddComponent<game::ScriptedCarControl>();
        driver.Entries = std::move(entries);
        auto* car = root->GetComponent<game::CarController>();
        car->CarControl = &driver;
        _Driver = &driver;
        return *car;
    }
    game::CarController& SpawnCar(std::vector<game::ScriptedControlEntry> entries = {}) {
        return Spawn("prefabs/Car", engine::Vector3(0, 0.05f, 0), std::move(entries));
    }
    game::ScriptedCarControl& Driver() { return *_Driver; }

    // A vehicle that is not a car (a body with a box, a view and a centre of mass), left
    // inactive so that the caller can add its parts before it wakes.
    engine::SceneObject& SleepingPlainVehicle(const std::string& name, const engine::Vector3& position = engine::Vector3(0.f)) {
        engine::SceneObject& vehicle = CurrentScene().CreateObject(name);
        vehicle.SetActive(false);
        vehicle.GetTransform().SetPosition(position);
        vehicle.AddComponent<engine::BoxCollider>();
        vehicle.AddComponent<engine::Rigidbody>();
        vehicle.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& centre = CurrentScene().CreateObject("COM", &vehicle.GetTransform());
        vehicle.AddComponent<game::VehicleController>().COM = &centre.GetTransform();
        return vehicle;
    }

    // Runs fixed steps until `done` holds or `seconds` pass; returns the seconds run.
    template <class Done>
    float RunUntil(Done done, float seconds) {
        float elapsed = 0.f;
        while (elapsed < seconds && !done()) {
            Frames(1, Step);
            elapsed += Step;
        }
        return elapsed;
    }
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / Step)), Step); }

    static game::ScriptedControlEntry Throttle(float time, float throttle, float steer = 0.f) {
        game::ScriptedControlEntry entry;
        entry.Time = time;
        entry.Acceleration = throttle;
        entry.Horizontal = steer;
        return entry;
    }
    static game::ScriptedControlEntry Brake(float time, float brake, bool handBrake = false) {
        game::ScriptedControlEntry entry;
        entry.Time = time;
        entry.BrakeReverse = brake;
        entry.HandBrake = handBrake;
        return entry;
    }
    static float KmH(const game::CarController& car) { return car.CurrentSpeed * 3.6f; }

private:
    std::vector<std::filesystem::path> _PreviousFolders;
    std::vector<std::unique_ptr<engine::Mesh>> _Meshes;
    game::ScriptedCarControl* _Driver = nullptr;
};

} // namespace gametest
