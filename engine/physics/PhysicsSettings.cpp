#include "engine/physics/PhysicsSettings.h"

#include "engine/data/Resources.h"

namespace engine {

const PhysicsSettings* PhysicsSettings::Find() {
    // The file is optional: look before loading so a project without one logs nothing.
    if (!Resources::Resolve("PhysicsSettings")) return nullptr;
    return Resources::Load<PhysicsSettings>("PhysicsSettings");
}

} // namespace engine
