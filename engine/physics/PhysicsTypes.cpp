/*
 * Binds the physics classes to the names that content files use, in one guarded pass. Types from
 * the render and wheel modules are registered through their own functions within the same pass.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/TerrainMesh.h"
#include "engine/physics/WheelTypes.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void RegisterPhysicsTypes() {
    // A function-local static is initialized once, even with concurrent callers, so the lambda's
    // registrations run on the first call and later calls skip them.
    static const bool registered = [] {
        // Mesh colliders name mesh assets.
        RegisterRenderTypes();
        // The string is the name content files use, so changing it breaks files that still have
        // the old one, whatever the class is called.
        TypeRegistry::RegisterComponent<Rigidbody>("Rigidbody");
        TypeRegistry::RegisterComponent<BoxCollider>("BoxCollider");
        TypeRegistry::RegisterComponent<SphereCollider>("SphereCollider");
        TypeRegistry::RegisterComponent<CapsuleCollider>("CapsuleCollider");
        TypeRegistry::RegisterComponent<MeshCollider>("MeshCollider");
        TypeRegistry::RegisterComponent<TerrainCollider>("TerrainCollider");
        TypeRegistry::RegisterComponent<TerrainMesh>("TerrainMesh");
        TypeRegistry::RegisterComponent<CharacterController>("CharacterController");
        TypeRegistry::RegisterComponent<HingeJoint>("HingeJoint");
        TypeRegistry::RegisterComponent<ConfigurableJoint>("ConfigurableJoint");
        RegisterWheelTypes(); // "WheelCollider"
        TypeRegistry::RegisterAsset<PhysicsSettings>("PhysicsSettings");
        // The value itself is unimportant; it only gives the static something to hold.
        return true;
    }();
    (void)registered;
}

} // namespace engine
