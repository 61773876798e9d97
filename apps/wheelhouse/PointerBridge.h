#pragma once
// Hands the mouse and the touches of this frame to the UI toolkit, between the input's and
// the UI's begin-frame phases (services run in the order they were created).
#include "engine/core/SceneService.h"

namespace wheelhouse {

class PointerBridge : public engine::SceneService {
public:
    explicit PointerBridge(engine::Scene&) {}
    void BeginFrame(engine::Scene& scene) override;

private:
    int _TouchesDown = 0; // touch slots held in the previous frame, as a bit set
};

} // namespace wheelhouse
