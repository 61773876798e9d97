// Writes the game's simple meshes (made by MeshBuilder) as mesh assets into a content
// folder at build time, so scenes and prefabs can name them ("meshes/Box") and nothing
// large is kept in the repository; and the truck's model (TruckModel) as binary meshes
// under meshes/Truck/ with their coarser levels of detail, each with the asset naming it
// ("meshes/Truck/Cab"); and, given the source content folder, the car's dashboard top fitted
// to its imported windscreen (meshes/DashboardTop).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/SceneSerializer.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFile.h"
#include "engine/render/RenderTypes.h"
#include "tools/meshgen/DashboardTop.h"
#include "tools/meshgen/TruckModel.h"
#include "tools/meshlod/MeshLodBuilder.h"

namespace {

// Writes through a temporary file, so a build stopped half-way leaves no half file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::rename(temporary, file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: meshgen OUTPUT_FOLDER [SOURCE_CONTENT_FOLDER]\n");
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
    for (const auto& [name, mesh] : meshes)
        WriteFile(folder / (name + ".json"), engine::SceneSerializer::SaveAsset(*mesh).dump());
    const std::filesystem::path truck = folder / "Truck";
    std::filesystem::create_directories(truck);
    for (const tools::TruckModel::Part& part : tools::TruckModel::Parts()) {
        meshlod::AddLevels(*part.Mesh);
        WriteFile(truck / (part.Name + ".mesh"), engine::MeshFile::Encode(*part.Mesh));
        WriteFile(truck / (part.Name + ".json"),
                  "{\"type\": \"Mesh\", \"Binary\": \"meshes/Truck/" + part.Name + ".mesh\"}\n");
    }
    if (argc == 3) {
        const std::filesystem::path glass = std::filesystem::path(argv[2]) / "meshes/Sedan/Windshield.mesh";
        std::ifstream in(glass, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::Mesh windscreen;
        std::string error;
        if (!engine::MeshFile::Decode(bytes, windscreen, error)) {
            std::fprintf(stderr, "meshgen: %s: %s\n", glass.string().c_str(), error.c_str());
            return 1;
        }
        // The places of prefabs/Car's Windshield and Dashboard/Top, and the gauge panel's
        // top (Dashboard/Panel: 0.12 m high about 0.86 m, 0.22 m deep about 0.56 m).
        const auto top = tools::DashboardTop::Build(windscreen, {0.f, 1.07f, 0.62f}, 0.915f, 0.6f, {0.f, 0.97f, 0.8f});
        WriteFile(folder / "DashboardTop.mesh", engine::MeshFile::Encode(*top));
        WriteFile(folder / "DashboardTop.json", "{\"type\": \"Mesh\", \"Binary\": \"meshes/DashboardTop.mesh\"}\n");
    }
    return 0;
}
