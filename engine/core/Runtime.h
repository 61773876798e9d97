#pragma once
// The frame loop and the scene list. One runtime per process; it owns the live scene.
//
// A frame: as many fixed steps as the accumulated scaled time asks for (each: starts, fixed
// hooks, services' fixed step (physics and contacts), routines waiting for a step), capped
// so a slow frame cannot spiral; then starts, services' begin-frame (input), update hooks,
// routines waiting for a frame or for seconds, due delayed calls, after-frame hooks,
// services' render, end-of-frame routines, deferred destroys, and a requested scene load.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

struct SceneEntry {
    std::string Name; // "Track"
    std::string Path; // content path of the scene file, "scenes/Track.scene.json"
};

class Runtime {
public:
    // Fills `scene` from the scene file at `path`; false when nothing could be loaded.
    using SceneLoader = std::function<bool(Scene& scene, const std::string& path)>;

    static Runtime& Get();
    // A fresh live scene, clocks and loop settings; the build list and loader stay. For tests
    // and start-up.
    void Reset();

    Scene& ActiveScene() { return *_Scene; }

    void SetBuildList(std::vector<SceneEntry> entries) { _BuildList = std::move(entries); }
    const std::vector<SceneEntry>& BuildList() const { return _BuildList; }
    int SceneCount() const { return static_cast<int>(_BuildList.size()); }
    void SetSceneLoader(SceneLoader loader) { _Loader = std::move(loader); }

    // Requests a load; it takes effect at the end of the current frame. Unknown scenes log
    // an error and change nothing.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    void ReloadActiveScene() { LoadScene(_Scene->BuildIndex); }
    // Loads at once (start-up, tests); false when the scene is unknown or failed to load.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view name);
    // Loads a scene file that is not in the build list (a designer's file).
    bool LoadSceneFileNow(const std::string& path, std::string name);
    int ActiveSceneIndex() const { return _Scene->BuildIndex; }
    int FindSceneIndex(std::string_view name) const;

    // Advances the game by one frame of `realDeltaSeconds`.
    void Tick(float realDeltaSeconds);
    // Runs `frames` frames of `deltaSeconds` each (tests, headless runs).
    void RunFrames(int frames, float deltaSeconds);

    static constexpr int DefaultMaxFixedStepsPerFrame = 50;
    // Raised at the very end of every fixed step, after the physics and the routines waiting
    // for the step: the state a recorder should see.
    Event<>& AfterFixedStep() { return _AfterFixedStep; }

    int MaxFixedStepsPerFrame = DefaultMaxFixedStepsPerFrame;

private:
    Runtime();
    void RunFixedStep();
    bool LoadNow(int buildIndex, const std::string& path, std::string name);

    std::unique_ptr<Scene> _Scene;
    Event<> _AfterFixedStep;
    std::vector<SceneEntry> _BuildList;
    SceneLoader _Loader;
    double _Accumulator = 0;
    int _RequestedScene = -1;
};

} // namespace engine
