#pragma once
// Removes its whole object Lifetime seconds after the object is created, showing
// delayCanvas meanwhile (a hint that goes with it when it is a child of this object).
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

class DestroyMe : public engine::Component {
public:
    static constexpr float Lifetime = 4; // s of game time from creation

    engine::Ref<engine::SceneObject> delayCanvas; // shown at creation

    void OnCreate() override;
    // Destroys this component's whole object.
    void KillMe();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("delayCanvas", &DestroyMe::delayCanvas);
        type.Method("KillMe", &DestroyMe::KillMe);
    }
};

} // namespace game
