#pragma once
// Registers the render module's assets and components with the type registry, so content
// files can name them ("Mesh", "Material", "Texture", "MeshFilter", "MeshRenderer", "Camera",
// "Light", "ParticleSystem", "TrailRenderer", "Animator"). Safe to call more than once.
namespace engine {

void RegisterRenderTypes();

} // namespace engine
