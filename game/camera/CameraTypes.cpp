#include "game/camera/CameraTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/camera/FollowCamera.h"

namespace game {

void RegisterCameraTypes() {
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<FollowCamera>("FollowCamera");
        return true;
    }();
    (void)registered;
}

} // namespace game
