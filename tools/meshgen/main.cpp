// Writes the game's simple meshes (made by MeshBuilder) as mesh assets into a content
// folder at build time, so scenes and prefabs can name them ("meshes/Box") and nothing
// large is kept in the repository.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/SceneSerializer.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderTypes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen OUTPUT_FOLDER\n");
        return 2;
    }
    engine::RegisterRenderTypes();
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "meshes";
    std::filesystem::create_directories(folder);
    std::vector<std::pair<std::string, std::unique_ptr<engine::Mesh>>> meshes;
    meshes.emplace_back("Box", engine::MeshBuilder::Box());
    // Body panels that crashes dent: 6 x 13 x 13 = 1,014 vertices each.
    meshes.emplace_back("PanelBox", engine::MeshBuilder::Box(engine::Vector3(1.f), 12));
    meshes.emplace_back("Ground", engine::MeshBuilder::Plane({1.f, 1.f}, 8));
    meshes.emplace_back("Wheel", engine::MeshBuilder::Cylinder(0.5f, 1.f, 24, engine::MeshAxis::X));
    meshes.emplace_back("Cylinder", engine::MeshBuilder::Cylinder(0.5f, 1.f, 24, engine::MeshAxis::Y));
    meshes.emplace_back("Sphere", engine::MeshBuilder::Sphere(0.5f, 24, 16));
    for (const auto& [name, mesh] : meshes) {
        const std::filesystem::path file = folder / (name + ".json");
        const std::filesystem::path temporary = folder / (name + ".json.tmp");
        std::ofstream(temporary, std::ios::binary | std::ios::trunc) << engine::SceneSerializer::SaveAsset(*mesh).dump();
        std::filesystem::rename(temporary, file);
    }
    return 0;
}
