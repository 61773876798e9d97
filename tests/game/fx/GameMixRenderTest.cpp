// The game's own mix, heard through the OpenAL loopback output: the content car (and truck)
// with its generated sounds idles, revs at full throttle and hits a wall at 75 km/h, and the
// test reads the rendered samples. Each render is kept as a WAV in the build folder for a
// person to listen to.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Time.h"
#include "game/core/CarController.h"
#include "game/damage/GlassDO.h"
#include "game/fx/CarSFX.h"
#include "tests/fixtures/Spectrum.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

constexpr int Rate = 48000;

// Writes interleaved stereo floats as a 16-bit WAV.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& stereo, int rate) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * 4));
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float x : stereo) {
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f))));
    }
}

// Short-term level (dB of RMS) of each `window` frames of a mono signal.
std::vector<double> ShortTermLevels(const std::vector<float>& mono, std::size_t window) {
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= mono.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) sum += static_cast<double>(mono[i]) * mono[i];
        levels.push_back(10 * std::log10(sum / static_cast<double>(window) + 1e-20));
    }
    return levels;
}

struct MixVehicle {
    const char* Prefab;
    const char* Name;   // of the WAV: game-mix-<name>.wav
    int FiringsPerTurn; // half the cylinders of a four-stroke engine
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const MixVehicle& vehicle, std::ostream* out) { *out << vehicle.Prefab; }

class GameMixRenderTest : public gametest::DrivingFixture, public testing::WithParamInterface<MixVehicle> {
protected:
    void SetUp() override {
        _SavedAudio = engine::AudioSystem::DefaultConfig();
        engine::AudioSystem::SetDefaultConfig(engine::AudioSystemConfig{engine::AudioOutput::Loopback, {}, Rate});
        DrivingFixture::SetUp();
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&_RenderBackEnd);
    }
    void TearDown() override {
        DrivingFixture::TearDown();
        engine::AudioSystem::SetDefaultConfig(_SavedAudio);
    }

    engine::AudioSystem& Audio() { return CurrentScene().Service<engine::AudioSystem>(); }

    // Runs `seconds` of frames, mixing each frame's share of the output right after it.
    void RunAndListen(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / Step));
        const int perFrame = static_cast<int>(std::lround(Step * Rate));
        for (int f = 0; f < frames; ++f) {
            Frames(1, Step);
            const std::vector<float> samples = Audio().RenderSamples(perFrame);
            Stereo.insert(Stereo.end(), samples.begin(), samples.end());
        }
    }
    std::size_t FramesHeard() const { return Stereo.size() / 2; }
    // The mono mix (left and right averaged) between two frame indices.
    std::vector<float> Mono(std::size_t from, std::size_t to) const {
        std::vector<float> mono;
        for (std::size_t i = from; i < to && 2 * i + 1 < Stereo.size(); ++i) {
            mono.push_back(0.5f * (Stereo[2 * i] + Stereo[2 * i + 1]));
        }
        return mono;
    }

    std::vector<float> Stereo;

private:
    engine::AudioSystemConfig _SavedAudio;
    engine::NullRenderBackEnd _RenderBackEnd{640, 360};
};

TEST_P(GameMixRenderTest, IdleRevvingAndACrashSoundLikeAVehicleOnAPhone) {
    const MixVehicle& vehicle = GetParam();
    ASSERT_EQ(Audio().Output(), engine::AudioOutput::Loopback);
    Runway(400.f);
    game::CarController& car = Spawn(vehicle.Prefab, Vector3(0, 0.05f, 0));
    car.IsPlayerVehicle = true;
    auto* sfx = dynamic_cast<game::CarSFX*>(car.GetVehicleSFX());
    ASSERT_NE(sfx, nullptr);
    sfx->AddStudioListiner(); // heard from the car, as the player hears it
    // A chase camera: hits are voiced only for a car someone sees.
    engine::SceneObject& camera = CurrentScene().CreateObject("Camera", &car.GetTransform());
    camera.Tag = "MainCamera";
    camera.GetTransform().SetLocalPosition(Vector3(0, 2.5f, -7));
    camera.AddComponent<engine::Camera>();
    car.StartEngine();
    Run(1.5f);
    ASSERT_TRUE(car.EngineIsOn);
    Stereo.clear();

    // Idle: 2 s, throttle shut.
    RunAndListen(2.f);
    const std::size_t idleEnd = FramesHeard();
    EXPECT_NEAR(car.EngineRPM, car.MinRPM(), 0.1f * car.MinRPM());

    // Full throttle from standstill.
    Driver().Entries = {Throttle(0, 1)};
    const std::size_t revStart = FramesHeard();
    RunAndListen(3.f);
    const std::size_t revEnd = FramesHeard();
    const float revRpm = car.EngineRPM;
    EXPECT_GT(revRpm, 0.5f * car.MaxRPM());

    // Straight into a wall at 75 km/h, still on the throttle.
    const Vector3 at = car.GetTransform().Position();
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(at.x, 1.5f, at.z + 30.f));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(12, 3, 1));
    car.RB->SetVelocity(car.GetTransform().Forward() * (75.f / 3.6f));
    std::size_t impact = 0;
    const int perFrame = static_cast<int>(std::lround(Step * Rate));
    for (int f = 0; f < 150 && impact == 0; ++f) {
        const float before = car.CurrentSpeed;
        RunAndListen(Step);
        if (car.CurrentSpeed < 0.6f * before) impact = FramesHeard() - static_cast<std::size_t>(perFrame);
    }
    ASSERT_NE(impact, 0u) << "the car never reached the wall";
    const float impactTime = static_cast<float>(engine::Time::RealTimeSinceStartup());
    RunAndListen(1.5f);
    // Glass that broke was heard breaking.
    std::vector<game::GlassDO*> glass;
    car.GetObject().GetComponentsInChildren<game::GlassDO>(glass);
    const auto broken = std::count_if(glass.begin(), glass.end(), [](const game::GlassDO* g) { return g->IsDead(); });
    const float lastShards = std::max({sfx->EasyLastPlayTime, sfx->MediumLastPlayTime, sfx->HardLastPlayTime});
    std::printf("[ figure ] %s: 75 km/h wall hit: %d of %zu glass parts broke and were heard\n", vehicle.Name,
                static_cast<int>(broken), glass.size());
    if (broken > 0) {
        EXPECT_GE(lastShards, impactTime - 0.1f);
    }

    const std::filesystem::path wav =
        std::filesystem::path(WHEELHOUSE_GENERATED_CONTENT_DIR).parent_path() / "sound-checks" /
        ("game-mix-" + std::string(vehicle.Name) + ".wav");
    WriteWav(wav, Stereo, Rate);
    std::printf("[ figure ] %s: the mix (idle 2 s, full throttle 3 s, a 75 km/h hit) is in %s\n", vehicle.Name,
                wav.string().c_str());

    // Idle: a phone speaker plays little below 200 Hz, so most of the engine must lie above.
    const testing_support::Spectrum idle(Mono(0, idleEnd), Rate, 8192);
    std::printf("[ figure ] %s: idle: %.1f %% of the energy above 200 Hz\n", vehicle.Name, 100 * idle.ShareAbove(200));
    EXPECT_GT(idle.ShareAbove(200), 0.5);

    // Revving: short windows (the rpm barely moves in one) have a dense spectrum, unlike a
    // harmonic series of the firing frequency measured the same way.
    double flatness = 0, above200 = 0;
    int windows = 0;
    const std::size_t window = 8192;
    for (std::size_t start = revStart + Rate / 2; start + window <= revEnd; start += window, ++windows) {
        const testing_support::Spectrum part(Mono(start, start + window), Rate, 4096);
        flatness += part.Flatness(200, 5000);
        above200 += part.ShareAbove(200);
    }
    ASSERT_GT(windows, 0);
    flatness /= windows;
    above200 /= windows;
    const double firing = revRpm / 60.0 * vehicle.FiringsPerTurn;
    std::vector<float> organ(window, 0.f);
    for (int k = 1; k * firing < 5000; ++k) {
        for (std::size_t i = 0; i < window; ++i) {
            organ[i] += 0.05f * static_cast<float>(std::sin(2 * std::numbers::pi * k * firing * static_cast<double>(i) / Rate));
        }
    }
    const double organFlatness = testing_support::Spectrum(organ, Rate, 4096).Flatness(200, 5000);
    std::printf("[ figure ] %s: full throttle: spectral flatness 200-5000 Hz %.3f (a harmonic series of its %.0f Hz firing: "
                "%.4f), %.1f %% of the energy above 200 Hz\n",
                vehicle.Name, flatness, firing, organFlatness, 100 * above200);
    EXPECT_GT(flatness, 20 * organFlatness);

    // The crash over driving: the loudest 50 ms after the hit against the driving just before.
    const std::size_t shortTerm = Rate / 20;
    const std::size_t drivingFrom = impact > Rate ? impact - Rate : 0;
    const std::vector<double> driving = ShortTermLevels(Mono(drivingFrom, impact - Rate / 10), shortTerm);
    const std::vector<double> crash = ShortTermLevels(Mono(impact, impact + Rate / 2), shortTerm);
    ASSERT_FALSE(driving.empty());
    ASSERT_FALSE(crash.empty());
    const double drivingLevel = *std::max_element(driving.begin(), driving.end());
    const testing_support::Spectrum cruising(Mono(drivingFrom, impact - Rate / 10), Rate, 8192);
    std::printf("[ figure ] %s: at 75 km/h before the hit: %.1f %% of the energy above 200 Hz\n", vehicle.Name,
                100 * cruising.ShareAbove(200));
    const double crashLevel = *std::max_element(crash.begin(), crash.end());
    std::printf("[ figure ] %s: 75 km/h wall hit: peak short-term level %.1f dB over the loudest driving %.1f dB: "
                "+%.1f dB\n",
                vehicle.Name, crashLevel, drivingLevel, crashLevel - drivingLevel);
    EXPECT_GT(crashLevel - drivingLevel, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, GameMixRenderTest,
                         testing::Values(MixVehicle{"prefabs/Car", "car", 2}, MixVehicle{"prefabs/Truck", "truck", 3}),
                         [](const testing::TestParamInfo<MixVehicle>& info) { return std::string(info.param.Name); });

} // namespace
