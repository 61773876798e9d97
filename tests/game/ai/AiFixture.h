#pragma once
// Paths, drivers and configuration assets for the AI tests, on the content cars and real
// physics: paths are loaded from scene JSON (as a designer writes them), configuration
// assets are made in code with the defaults unless a test changes them.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "game/ai/AIPath.h"
#include "game/ai/DriftAIConfigAsset.h"
#include "game/ai/PursuitAIConfigAsset.h"
#include "game/ai/RaceAIConfigAsset.h"
#include "game/ai/RaceAIControl.h"
#include "tests/game/ai/AiDrivingFixture.h"

namespace gametest {

struct TestWaypoint {
    engine::Vector3 Position{0.f};
    float SpeedLimit = 30;
    float Left = 0;  // overtake zone, m
    float Right = 0; // overtake zone, m
};

class AiFixture : public AiDrivingFixture {
protected:
    void SetUp() override {
        AiDrivingFixture::SetUp();
        game::AIPath::AIPaths.clear();
        game::AIPath::SetFirstPath(nullptr);
    }

    // A path object `name` with one child per waypoint, loaded from scene JSON.
    game::AIPath& MakePath(const std::string& name, const std::vector<TestWaypoint>& waypoints, bool looped = true,
                           float maxSpeedLimit = 150.f) {
        std::ostringstream json;
        json << R"({"name": ")" << name << R"(", "children": [)";
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            const engine::Vector3& p = waypoints[i].Position;
            json << (i ? ", " : "") << R"({"name": "P)" << i << R"(", "position": [)" << p.x << ", " << p.y << ", " << p.z
                 << "]}";
        }
        json << R"(], "components": [{"type": "AIPath", "LoopedPath": )" << (looped ? "true" : "false")
             << R"(, "MaxSpeedLimit": )" << maxSpeedLimit << R"(, "Waypoints": [)";
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            json << (i ? ", " : "") << R"({"Point": "#)" << name << "/P" << i << R"(", "SpeedLimit": )"
                 << waypoints[i].SpeedLimit << R"(, "OvertakeZoneLeft": )" << waypoints[i].Left
                 << R"(, "OvertakeZoneRight": )" << waypoints[i].Right << "}";
        }
        json << "]}]}";
        LoadObjects(json.str());
        return *CurrentScene().Find(name)->GetComponent<game::AIPath>();
    }
    // Waypoints every `spacing` m along +Z from `start`, all with `limit` and zones.
    static std::vector<TestWaypoint> Line(int count, float spacing, float limit = 30.f, float zones = 0.f,
                                          engine::Vector3 start = engine::Vector3(0.f)) {
        std::vector<TestWaypoint> points;
        for (int i = 0; i < count; ++i) {
            points.push_back({start + engine::Vector3(0, 0, spacing * static_cast<float>(i)), limit, zones, zones});
        }
        return points;
    }

    // A looped circle of `radius` round the origin, a waypoint every 10 degrees, from
    // (radius, 0, 0) towards -Z, with `limit` and overtake zones of 2 m.
    game::AIPath& Circle(float radius, float limit) {
        std::vector<TestWaypoint> points;
        for (int i = 0; i < 36; ++i) {
            const float a = engine::math::Deg2Rad * 10.f * static_cast<float>(i);
            points.push_back({engine::Vector3(radius * std::cos(a), 0, -radius * std::sin(a)), limit, 2.f, 2.f});
        }
        return MakePath("Circle", points);
    }
    // A race car `name` on a Circle of `radius` at `degrees` round it (negative: before the
    // line), facing along it.
    game::RaceAIControl& CircleRacer(const std::string& name, game::AIPath& path, float radius, float degrees) {
        const float a = engine::math::Deg2Rad * degrees;
        game::CarController& car =
            Place("prefabs/Car", engine::Vector3(radius * std::cos(a), 0.05f, -radius * std::sin(a)), 180.f - degrees);
        car.GetObject().Name = name;
        return AddDriver<game::RaceAIControl>(car, &Config<game::RaceAIConfigAsset>(), &path);
    }

    // The content car `prefab` at `position` facing +Z turned by `yaw`, without a driver.
    game::CarController& Place(const std::string& prefab, const engine::Vector3& position, float yaw = 0.f) {
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>(prefab));
        EXPECT_NE(root, nullptr);
        root->GetTransform().SetPositionAndRotation(position, engine::math::Euler(engine::Vector3(0, yaw, 0)));
        return *root->GetComponent<game::CarController>();
    }
    // Adds driver T to `car` with `config` (null: none); it starts before the next step.
    template <class T>
    T& AddDriver(game::CarController& car, game::BaseAIConfigAsset* config, game::AIPath* path = nullptr) {
        T& driver = car.GetObject().AddComponent<T>();
        driver.AIConfigAsset = config;
        if constexpr (requires { driver.AIPath; }) driver.AIPath = path;
        return driver;
    }
    // The error lines logged so far, in order.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        for (const engine::LogLine& line : Logged.Lines()) {
            if (line.Level == engine::LogLevel::Error) lines.push_back(line.Message);
        }
        return lines;
    }
    // Configuration assets made in code, owned by the fixture.
    template <class T>
    T& Config() {
        auto asset = std::make_unique<T>();
        T& result = *asset;
        _Configs.push_back(std::move(asset));
        return result;
    }

private:
    std::vector<std::unique_ptr<game::BaseAIConfigAsset>> _Configs;
};

} // namespace gametest
