/*
 * Ties each render class to its name in the type registry, assets through one call and components
 * through another. The work sits in a single function that does it on the first call and nothing
 * on later ones.
 */
#include "engine/render/RenderTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SceneSky.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterRenderTypes() {
    // The lambda runs when this static is initialised, which C++ does once even if several threads
    // arrive together. Later calls skip it, so no name is registered twice from here.
    static const bool registered = [] {
        TypeRegistry::RegisterAsset<Mesh>("Mesh");
        TypeRegistry::RegisterAsset<Material>("Material");
        TypeRegistry::RegisterAsset<Texture>("Texture");
        TypeRegistry::RegisterAsset<QualitySettings>("QualitySettings");
        TypeRegistry::RegisterComponent<MeshFilter>("MeshFilter");
        TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
        TypeRegistry::RegisterComponent<Camera>("Camera");
        TypeRegistry::RegisterComponent<Light>("Light");
        TypeRegistry::RegisterComponent<ParticleSystem>("ParticleSystem");
        TypeRegistry::RegisterComponent<TrailRenderer>("TrailRenderer");
        TypeRegistry::RegisterComponent<Animator>("Animator");
        TypeRegistry::RegisterComponent<SceneSky>("SceneSky");
        return true;
    }();
    (void)registered;
}

} // namespace engine
