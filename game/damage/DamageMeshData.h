#pragma once
// A deformable mesh of a vehicle: the undamaged and the working vertex positions, the mesh the
// renderer draws, and the collider that follows it.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPatch.h"
#include "game/damage/PanelShape.h"

namespace game {

struct DamageMeshData {
    engine::Ref<engine::Transform> Transform;     // local space of the vertices
    engine::Ref<engine::MeshCollider> MeshCollider; // rebuilt from the deformed mesh; may be none
    bool Damaged = false;                          // vertices changed since the last upload
    std::vector<engine::Vector3> InitialVerts;     // undamaged, never changed
    std::vector<engine::Vector3> Verts;            // deformed in place
    std::vector<float> Noise;                      // per vertex: the dent's noise factor, from the undamaged shape
    engine::Ref<engine::Mesh> Mesh;                // the per-object mesh drawn and uploaded
    std::shared_ptr<const PanelShape> Shape;       // indexes of the undamaged shape, shared by panels alike
    engine::MeshPatch Patch;                       // the vertices moved since the last upload
    float MovedSquared = 0;                        // at least the largest squared distance (local) a vertex has moved
};

} // namespace game
