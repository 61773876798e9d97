// meshimport MAPPING MODEL CONTENT_DIR: converts a model into the game's meshes (see
// MeshImporter.h). meshimport --list MODEL prints the model's sub-mesh names to map;
// meshimport --levels FOLDER gives the binary meshes in FOLDER new levels of detail.
// A designer's step, run by hand when a model or its mapping changes; its output is
// committed, so the build needs neither the model nor this tool.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/meshimport/MeshImporter.h"

int main(int argc, char** argv) {
    std::string error;
    if (argc == 3 && std::string(argv[1]) == "--list") {
        const auto names = meshimport::MeshImporter::ListSources(argv[2], error);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const auto& name : names) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--levels") {
        std::vector<std::string> report;
        if (!meshimport::MeshImporter::AddLevelsToFolder(argv[2], report, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const auto& line : report) std::printf("%s\n", line.c_str());
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: meshimport MAPPING.json MODEL CONTENT_DIR | meshimport --list MODEL | "
                             "meshimport --levels FOLDER\n");
        return 2;
    }
    const auto mapping = meshimport::ImportMapping::Load(argv[1], error);
    if (!mapping) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto parts = meshimport::MeshImporter::Import(*mapping, argv[2], error);
    if (parts.empty() || !meshimport::MeshImporter::WriteParts(*mapping, parts, argv[3], error)) {
        std::fprintf(stderr, "%s\n", error.empty() ? "nothing to import" : error.c_str());
        return 1;
    }
    for (const auto& part : parts) {
        const auto& bounds = part.Mesh->Bounds();
        std::printf("%-20s %5zu of %5zu vertices, %5zu triangles, origin [%.3f, %.3f, %.3f], size [%.3f, %.3f, %.3f]\n",
                    part.Name.c_str(), part.Mesh->Vertices.size(), part.SourceVertices,
                    part.Mesh->Triangles.size() / 3, part.Origin[0], part.Origin[1], part.Origin[2],
                    bounds.Max.x - bounds.Min.x, bounds.Max.y - bounds.Min.y, bounds.Max.z - bounds.Min.z);
    }
    return 0;
}
