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
    if (_OwnMesh == nullptr) return false;
    // The copy stays valid while SharedMesh still names its source (or the copy itself);
    // it also outlives an unloaded source, whose Ref then reads null like SharedMesh.
    return _OwnMeshSource == SharedMesh || SharedMesh.Get() == _OwnMesh.get();
}

} // namespace engine
