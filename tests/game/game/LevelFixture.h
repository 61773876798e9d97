#pragma once
// Small scenes for the level scripts: every game type registered, scene documents loaded
// inline, one fixed step per frame, and a stand-in build list whose loads are recorded.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace leveltest {

class LevelFixture : public testing_support::RuntimeFixture {
protected:
    static constexpr float Step = 0.02f; // s, one fixed step per frame

    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterGameTypes();
    }
    void TearDown() override {
        engine::Runtime::Get().SetBuildList({});
        engine::Runtime::Get().SetSceneLoader(nullptr);
        RuntimeFixture::TearDown();
    }
    engine::SceneObject& Object(const std::string& name) {
        engine::SceneObject* object = CurrentScene().Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    template <class T> T& Part(const std::string& objectName) {
        T* part = Object(objectName).GetComponent<T>();
        EXPECT_NE(part, nullptr) << objectName;
        return *part;
    }
    // A build list of `count` scenes "Scene0", "Scene1", ... whose loads only record the index.
    void StandInBuildList(int count) {
        std::vector<engine::SceneEntry> entries;
        for (int i = 0; i < count; ++i) entries.push_back({"Scene" + std::to_string(i), "scenes/Scene" + std::to_string(i)});
        engine::Runtime::Get().SetBuildList(entries);
        engine::Runtime::Get().SetSceneLoader([this](engine::Scene&, const std::string& path) {
            Loaded.push_back(path);
            return true;
        });
    }
    std::vector<std::string> Loaded; // content paths the stand-in list was asked to load
};

} // namespace leveltest
