#pragma once
// Level wiring for a scene without a game controller, such as one the player starts on foot
// in: at creation it makes the player controller from the resource settings' template for
// this platform (the phone's, with its on-screen controls, on a phone), as the game
// controller does for a driving scene, so that a walker entering a car drives it with the
// platform's controls. It does nothing when a player controller exists already.
#include "engine/core/Component.h"

namespace game {

class SpawnPlayerController : public engine::Component {
public:
    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder&) {}
};

} // namespace game
