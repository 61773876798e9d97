/*
 * Enters WheelCollider in the type registry by name.
 */
#include "engine/physics/WheelTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

void RegisterWheelTypes() {
    // The static's initialiser runs only once, so repeated calls register nothing again.
    static const bool registered = [] {
        TypeRegistry::RegisterComponent<WheelCollider>("WheelCollider");
        return true;
    }();
    (void)registered;
}

} // namespace engine
