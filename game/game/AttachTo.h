#pragma once
// Level wiring: at creation its object becomes a child of Target, keeping the position and
// rotation written in the file as its pose relative to Target. A scene uses it to add parts
// to a prefab instance that must name the scene's own objects (a trigger that stages the
// level, riding on a vehicle), since references inside an instance reach only the instance.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class AttachTo : public engine::Component {
public:
    engine::Ref<engine::Transform> Target; // the new parent; nothing happens without one

    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Target", &AttachTo::Target);
    }
};

} // namespace game
