/*
 * Sets the body's centre of mass once at start; without a body it destroys only this component,
 * not the object.
 */
#include "game/core/SetCOMRB.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void SetCOMRB::OnStart() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetCenterOfMass(ComPos);
        return;
    }
    engine::Log::Error("[" + GetObject().Name + ".SetCOMRB] Without Rigidbody");
    GetObject().GetScene().Destroy(*this);
}

} // namespace game
