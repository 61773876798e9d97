#pragma once
// Registers the render module's assets and components with the type registry, so content
// files can name them ("Mesh", "MeshFilter"). Safe to call more than once.
namespace engine {

void RegisterRenderTypes();

} // namespace engine
