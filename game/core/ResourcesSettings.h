#pragma once
// Templates and default objects the game creates at run time
// (content/settings/ResourcesSettings.json), reached through B. Each is a content path to a
// template ("prefabs/PlayerController"); they hold the templates' root objects until the
// player controller, camera and ground detection components exist to type them.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Asset.h"

namespace game {

class ResourcesSettings : public engine::Asset {
public:
    engine::Ref<engine::SceneObject> PlayerControllerPrefab;            // desktop player controller
    engine::Ref<engine::SceneObject> PlayerControllerPrefab_ForMobile;  // phone player controller
    engine::Ref<engine::SceneObject> RigMainCamera;                     // used when a scene has no main camera
    engine::Ref<engine::SceneObject> DefaultGroundDetection;            // ground configs for scenes without one

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("PlayerControllerPrefab", &ResourcesSettings::PlayerControllerPrefab);
        type.Field("PlayerControllerPrefab_ForMobile", &ResourcesSettings::PlayerControllerPrefab_ForMobile);
        type.Field("RigMainCamera", &ResourcesSettings::RigMainCamera);
        type.Field("DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
    }
};

} // namespace game
