/*
 * Makes the three camera components known to the type registry under the names content uses,
 * through one function.
 */
#include "game/camera/CameraTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/camera/CameraController.h"
#include "game/camera/FollowCamera.h"
#include "game/camera/LookAtTransform.h"

namespace game {

void RegisterCameraTypes() {
    // The initializer of a function-local static runs only on the first call, so later calls skip
    // the registrations.
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<FollowCamera>("FollowCamera");
        engine::TypeRegistry::RegisterComponent<CameraController>("CameraController");
        engine::TypeRegistry::RegisterComponent<LookAtTransform>("LookAtTransform");
        return true;
    }();
    (void)registered;
}

} // namespace game
