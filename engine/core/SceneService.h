#pragma once
// A per-scene engine service (physics world, renderer, audio, input) driven by the frame
// loop. Services are created on first request and live as long as their scene.
namespace engine {

class Scene;

class SceneService {
public:
    virtual ~SceneService() = default;
    // After the fixed hooks of a step: simulate, then report contacts.
    virtual void FixedStep(Scene&, float /*fixedDeltaTime*/) {}
    // Before the frame's update hooks (input sampling, UI events).
    virtual void BeginFrame(Scene&) {}
    // After the after-frame hooks.
    virtual void Render(Scene&) {}
};

} // namespace engine
