#include "engine/render/RenderTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void RegisterRenderTypes() {
    static const bool registered = [] {
        TypeRegistry::RegisterAsset<Mesh>("Mesh");
        TypeRegistry::RegisterComponent<MeshFilter>("MeshFilter");
        return true;
    }();
    (void)registered;
}

} // namespace engine
