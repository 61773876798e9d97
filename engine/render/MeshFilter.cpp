#include "engine/render/MeshFilter.h"

namespace engine {

Mesh* MeshFilter::GetMesh() {
    if (HasOwnMesh()) return _OwnMesh.get();
    Mesh* shared = SharedMesh.Get();
    if (shared == nullptr) return nullptr;
    _OwnMesh = shared->Clone();
    _OwnMeshSource = SharedMesh;
    return _OwnMesh.get();
}

Mesh* MeshFilter::CurrentMesh() const { return HasOwnMesh() ? _OwnMesh.get() : SharedMesh.Get(); }

bool MeshFilter::HasOwnMesh() const {
    return _OwnMesh != nullptr && _OwnMeshSource.Get() != nullptr && _OwnMeshSource == SharedMesh;
}

} // namespace engine
