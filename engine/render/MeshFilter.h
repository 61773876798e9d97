#pragma once
// Holds the mesh of its object. SharedMesh is the asset, shared by every object that shows
// it; GetMesh() gives this object a private copy on first use, so that deforming one car
// leaves the asset and every other car untouched.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    // The asset mesh (a content path in JSON, "meshes/Hood"); may be null.
    Ref<Mesh> SharedMesh;

    // This object's own copy of SharedMesh, made on the first call and owned by the filter;
    // null while there is no SharedMesh. When SharedMesh is replaced by another mesh, the
    // next call copies that one instead.
    Mesh* GetMesh();
    // What a renderer or collider should use: the private copy if one was made, otherwise
    // SharedMesh (either may be null).
    Mesh* CurrentMesh() const;
    // True once GetMesh() has made the private copy of the current SharedMesh.
    bool HasOwnMesh() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("SharedMesh", &MeshFilter::SharedMesh);
    }

private:
    std::unique_ptr<Mesh> _OwnMesh;
    Ref<Mesh> _OwnMeshSource; // the SharedMesh that _OwnMesh was copied from
};

} // namespace engine
