#pragma once
// The shipped ads prefab (ad manager, ad-break timer and panel) in a small scene, with the
// simulated network on the main-thread path so results land on known frames: ready after
// 0.25 s, loads after 0.5 s, full-screen ads closable after 1 s.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ads/SimulatedAdsService.h"
#include "engine/data/Resources.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsTimer.h"
#include "game/core/B.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace adstest {

class AdsFixture : public testing_support::RuntimeFixture {
protected:
    static constexpr float Step = 0.02f; // s, one fixed step per frame

    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterGameTypes();
        _PreviousFolders = engine::Resources::ContentFolders();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders({std::string(WHEELHOUSE_SOURCE_DIR) + "/content"});
        game::B::Reset();
        engine::UiSystem::SetScreenSize({1280, 720});
        CurrentScene().Service<engine::UiSystem>();
        Network.CompleteOffMainThread = false;
        Network.InitializeSeconds = 0.25f;
        Network.LoadSeconds = 0.5f;
        Network.CloseAfterSeconds = 1;
        Service().Configure(Network);
    }
    void TearDown() override {
        engine::Runtime::Get().SetBuildList({});
        engine::Runtime::Get().SetSceneLoader(nullptr);
        RuntimeFixture::TearDown();
        engine::Time::SetTimeScale(1);
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(_PreviousFolders);
        game::B::Reset();
    }
    engine::SimulatedAdsService& Service() { return CurrentScene().Service<engine::SimulatedAdsService>(); }
    void Reconfigure() { Service().Configure(Network); }
    // The ads prefab with `overrides` merged over it (more keys of the instance node).
    void LoadAds(const std::string& overrides = "", const std::string& more = "") {
        LoadObjects(R"({"prefab": "prefabs/Ads")" + (overrides.empty() ? "" : ", " + overrides) + "}" +
                    (more.empty() ? "" : ", " + more));
        ASSERT_EQ(Logged.Errors(), 0);
    }
    game::AdsManager& Manager() { return *CurrentScene().FindFirst<game::AdsManager>(); }
    game::AdsTimer& Timer() { return *CurrentScene().FindFirst<game::AdsTimer>(); }
    void Run(float seconds) { Frames(static_cast<int>(seconds / Step + 0.5f), Step); }
    // An object of the ads prefab by its path below the root, active or not.
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* object = &Manager().GetObject();
        std::size_t from = 0;
        while (object != nullptr && from < path.size()) {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            engine::SceneObject* next = nullptr;
            for (engine::Transform* child : object->GetTransform().Children()) {
                if (child->GetObject().Name == name) next = &child->GetObject();
            }
            object = next;
            from = slash + 1;
        }
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // Counts the requests of a kind made so far.
    int Requests(const std::string& kind) {
        int count = 0;
        for (const auto& request : Service().Requests()) count += request.Kind == kind ? 1 : 0;
        return count;
    }

    engine::SimulatedAdsConfig Network;

private:
    std::vector<std::filesystem::path> _PreviousFolders;
};

} // namespace adstest
