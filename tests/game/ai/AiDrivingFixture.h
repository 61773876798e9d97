#pragma once
// The content cars on real physics (DrivingFixture) with the AI types, the game's scenes and
// the input map their player controller reads: measures a car's capability and loads the
// shipped AI scenes.
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/data/SceneSerializer.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/AiTypes.h"
#include "game/game/GameTypes.h"
#include "tests/game/ai/CarCapability.h"
#include "tests/game/core/DrivingFixture.h"

namespace gametest {

class AiDrivingFixture : public DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        game::RegisterGameTypes();
        // Boost draws and coin flips repeat whichever tests ran before in the process.
        engine::Random::Global().Seed(engine::Random::DefaultSeed);
        // The scenes' player controller reads the input map's named axes and buttons.
        engine::InputSystem::Reset();
        engine::InputSystem::SetMap(engine::InputMap::Load());
    }
    void TearDown() override {
        engine::InputSystem::Reset();
        DrivingFixture::TearDown();
    }

    // A shipped scene, fresh, after its first step. With `parkPlayer` the player's car
    // ("Player") is taken off the track: nobody drives it in a test.
    void LoadShippedScene(const std::string& scene, bool parkPlayer) {
        engine::Runtime::Get().Reset();
        ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), scene)) << scene;
        if (parkPlayer) {
            engine::SceneObject* player = CurrentScene().Find("Player");
            ASSERT_NE(player, nullptr) << scene;
            player->SetActive(false);
        }
        Frames(1, Step);
    }

    // Drives the content car `prefab` on a flat asphalt field (each run in a scene of its
    // own; whatever the current scene held is gone afterwards): full throttle from rest to its
    // top speed, a full ABS stop from 30 m/s, and a circle at full steering with the speed
    // rising slowly until the tyres give up.
    CarCapability Measure(const std::string& prefab) {
        CarCapability capability;
        {
            Restart();
            Strip("Runway", -20.f, 20.f, -50.f, 3000.f, game::GroundType::Asphalt);
            // (3 km: the car is still gaining a little at its top speed when it gets there.)
            game::CarController& car = Spawn(prefab, engine::Vector3(0, 0.05f, 0), {Throttle(0, 1)});
            std::vector<float> sum, count;
            float previous = 0.f, stillRising = 0.f;
            // Until the speed stops rising, or the runway ends.
            for (float t = 0.f; t < 90.f && stillRising < 3.f && car.GetTransform().Position().z < 2900.f; t += Step) {
                Frames(1, Step);
                const float v = car.CurrentSpeed;
                const float a = (v - previous) / Step;
                previous = v;
                if (!car.EngineIsOn || car.InChangeGear() || v < 0.5f) continue;
                const auto bin = static_cast<std::size_t>(v);
                if (sum.size() <= bin) {
                    sum.resize(bin + 1, 0.f);
                    count.resize(bin + 1, 0.f);
                }
                sum[bin] += a;
                count[bin] += 1.f;
                stillRising = a < 0.1f ? stillRising + Step : 0.f;
                capability.TopSpeed = std::max(capability.TopSpeed, v);
            }
            capability.Acceleration.assign(sum.size(), 0.f);
            for (std::size_t i = 0; i < sum.size(); ++i) capability.Acceleration[i] = count[i] > 0 ? sum[i] / count[i] : 0.f;
            // Below the first measured bin (the start), the first measured value.
            for (std::size_t i = capability.Acceleration.size(); i-- > 1;) {
                if (capability.Acceleration[i - 1] == 0.f) capability.Acceleration[i - 1] = capability.Acceleration[i];
            }
        }
        capability.Braking = MeasureBraking(prefab);
        capability.LateralGrip = MeasureGrip(prefab);
        return capability;
    }

private:
    void Restart() {
        engine::Runtime::Get().Reset();
        DrivingFixture::SetUp();
    }

    float MeasureBraking(const std::string& prefab) {
        Restart();
        Strip("Runway", -20.f, 20.f, -50.f, 1500.f, game::GroundType::Asphalt);
        game::CarController& car = Spawn(prefab, engine::Vector3(0, 0.05f, 0), {Throttle(0, 1)});
        RunUntil([&] { return car.CurrentSpeed >= 30.f; }, 40.f);
        Driver().Entries = {Brake(0, 1)};
        Driver().OnStart();
        const float from = car.CurrentSpeed;
        const float seconds = RunUntil([&] { return car.CurrentSpeed < 2.f; }, 20.f);
        return (from - car.CurrentSpeed) / std::max(seconds, Step);
    }

    // Full steering with the speed held a little above the last; the grip is the largest
    // lateral acceleration (speed times yaw rate, over half a second) held while the car
    // still goes where it points (drift angle below 8 degrees).
    float MeasureGrip(const std::string& prefab) {
        Restart();
        Strip("Pad", -300.f, 300.f, -300.f, 300.f, game::GroundType::Asphalt);
        game::CarController& car = Spawn(prefab, engine::Vector3(0, 0.05f, -150.f));
        float best = 0.f, window = 0.f;
        int samples = 0;
        for (float t = 0.f; t < 60.f; t += Step) {
            const float target = 4.f + 0.4f * t;
            auto& entries = Driver().Entries;
            entries = {Throttle(0, std::clamp((target - car.CurrentSpeed) * 0.5f, 0.f, 1.f), 1.f)};
            Frames(1, Step);
            const float lateral = car.CurrentSpeed * std::abs(car.RB->AngularVelocity().y);
            if (std::abs(car.VelocityAngle) < 8.f && car.CurrentSpeed > 3.f) {
                window += lateral;
                if (++samples == 25) {
                    best = std::max(best, window / 25.f);
                    window = 0.f;
                    samples = 0;
                }
            } else {
                window = 0.f;
                samples = 0;
            }
        }
        return best;
    }
};

} // namespace gametest
