#pragma once
// Registers the physics components with the type registry, so content files can name them
// ("Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
// "TerrainCollider", "CharacterController", "HingeJoint", "ConfigurableJoint"). Safe to call
// more than once.
namespace engine {

void RegisterPhysicsTypes();

} // namespace engine
