#pragma once
// Runs the input frame hook (InputSystem::BeginFrame) in the scene's begin-frame phase: after
// the frame's fixed steps, before its update hooks, with the frame's game time and unscaled
// duration. Request it once on the live scene (scene.Service<InputService>()); the scene
// object, and with it the service, stays across scene loads.
#include "engine/core/SceneService.h"

namespace engine {

class InputService : public SceneService {
public:
    explicit InputService(Scene&) {}
    void BeginFrame(Scene&) override;
};

} // namespace engine
