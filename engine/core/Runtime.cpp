/*
 * Drives the game frame by frame and swaps the content of the live scene. Each tick turns real
 * time into scaled game time, spends it in fixed steps from an accumulator, then runs the scene's
 * phases in a set order. A load requested during a frame is kept as an index and carried out after
 * the deferred destroys, so the frame's hooks finish on the old content. Immediate loads share the
 * same path: empty the scene, relabel it, call the installed loader.
 */
#include "engine/core/Runtime.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() : _Scene(std::make_unique<Scene>(true)) {}

void Runtime::Reset() {
    // Teardown hooks run while this is still the active scene: they may ask for it.
    for (SceneObject* root : _Scene->Roots()) _Scene->Destroy(*root);
    _Scene->FlushDestroyed();
    // Teardown hooks have to be done by now, since _Scene is already null while the scene's
    // destructor runs.
    _Scene.reset();
    Time::Reset();
    _Scene = std::make_unique<Scene>(true);
    _Accumulator = 0;
    _RequestedScene = -1;
    MaxFixedStepsPerFrame = DefaultMaxFixedStepsPerFrame;
}

int Runtime::FindSceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _BuildList.size(); ++i) {
        if (_BuildList[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("Scene index " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // A later request in the same frame replaces this one.
    _RequestedScene = buildIndex;
}

void Runtime::LoadScene(std::string_view name) {
    const int index = FindSceneIndex(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) + "' is not in the build list");
        return;
    }
    _RequestedScene = index;
}

bool Runtime::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("Scene index " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    const SceneEntry& entry = _BuildList[static_cast<std::size_t>(buildIndex)];
    return LoadNow(buildIndex, entry.Path, entry.Name);
}

bool Runtime::LoadSceneNow(std::string_view name) {
    const int index = FindSceneIndex(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    return LoadSceneNow(index);
}

// Index -1 marks a scene outside the build list, so ReloadActiveScene on it logs an error and
// loads nothing.
bool Runtime::LoadSceneFileNow(const std::string& path, std::string name) { return LoadNow(-1, path, std::move(name)); }

bool Runtime::LoadNow(int buildIndex, const std::string& path, std::string name) {
    // The old content goes before the loader is even checked, so a false result does not bring it
    // back.
    _Scene->UnloadContent();
    _Scene->Name = std::move(name);
    _Scene->BuildIndex = buildIndex;
    Time::State().SceneLoadTime = Time::State().GameTime;
    if (!_Loader) {
        Log::Error("No scene loader is installed; cannot load '" + path + "'");
        return false;
    }
    return _Loader(*_Scene, path);
}

void Runtime::RunFixedStep() {
    TimeState& time = Time::State();
    time.InFixedStep = true;
    time.FixedTime += time.FixedDeltaTime;
    _Scene->RunStarts();
    _Scene->RunFixedUpdate();
    _Scene->RunServicesFixedStep(time.FixedDeltaTime);
    _Scene->Routines().ResumeFixedStep();
    SafeInvoke(_AfterFixedStep);
    time.InFixedStep = false;
}

void Runtime::Tick(float realDeltaSeconds) {
    TimeState& time = Time::State();
    // Counted first, so the fixed steps of a frame see the same number as its updates.
    ++time.FrameCount;
    realDeltaSeconds = std::max(realDeltaSeconds, 0.f);
    time.UnscaledDeltaTime = realDeltaSeconds;
    time.RealTime += realDeltaSeconds;
    time.DeltaTime = std::min(realDeltaSeconds, time.MaximumDeltaTime) * time.TimeScale;

    _Accumulator += time.DeltaTime;
    // Steps are counted in whole fixed steps; a hair of float error must not drop one.
    const double step = time.FixedDeltaTime;
    int steps = 0;
    while (_Accumulator + 1e-7 >= step && steps < MaxFixedStepsPerFrame) {
        RunFixedStep();
        // Example: with a step of 0.02 and a DeltaTime of 0.05, two steps run and 0.01 carries
        // over to the next frame.
        _Accumulator -= step;
        ++steps;
    }
    // At the cap, any backlog beyond one step is dropped, so a slow frame does not burden the ones
    // after it.
    if (steps == MaxFixedStepsPerFrame) _Accumulator = std::min(_Accumulator, step);
    // The tolerance in the loop can leave a tiny negative remainder.
    if (_Accumulator < 0) _Accumulator = 0;

    time.GameTime += time.DeltaTime;
    // Keep the fixed clock from drifting ahead of or behind the frame clock by more than a step.
    time.FixedTime = std::clamp(time.FixedTime, time.GameTime - step, time.GameTime + step);

    _Scene->RunStarts();
    _Scene->RunServicesBeginFrame();
    _Scene->RunUpdate();
    _Scene->Routines().ResumeFrame();
    _Scene->RunDueInvokes(time.GameTime);
    _Scene->RunLateUpdate();
    _Scene->RunServicesRender();
    _Scene->Routines().ResumeEndOfFrame();
    _Scene->FlushDestroyed();

    if (_RequestedScene >= 0) {
        const int index = _RequestedScene;
        // Cleared before loading, so a request made by hooks during the load is kept for the end
        // of the next frame.
        _RequestedScene = -1;
        LoadSceneNow(index);
    }
}

void Runtime::RunFrames(int frames, float deltaSeconds) {
    for (int i = 0; i < frames; ++i) Tick(deltaSeconds);
}

} // namespace engine
