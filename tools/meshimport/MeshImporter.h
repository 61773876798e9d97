#pragma once
// Converts a model file (anything assimp reads: OBJ, glTF, ...) into the game's meshes. The
// model's sub-meshes are grouped into the parts named by a mapping (ImportMapping), moved into
// the game's frame (left-handed, +Y up, +Z forward, metres), expressed about each part's origin,
// simplified to the part's vertex budget, given coarser levels of detail and written in the
// binary mesh format, each with the small JSON asset that names it.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace meshimport {

// Which of the model's sub-meshes, and which of their triangles, go into one sub-mesh of a part.
struct SourceSelection {
    // A model sub-mesh is taken when its full name ("<node>/<mesh>/<material>") contains any
    // of these fragments.
    std::vector<std::string> Sources;
    // Triangles are kept by their centre in the game's frame, before the part's origin is
    // taken off: "Left" (x < 0), "Right" (x > 0) or "" for both; MinY and MaxY in metres.
    std::string Side;
    std::optional<float> MinY;
    std::optional<float> MaxY;
};

struct PartMapping {
    std::string Name;                     // output file name, without ending
    std::vector<SourceSelection> SubMeshes; // material slot i draws SubMeshes[i]
    std::array<float, 3> Origin{0, 0, 0}; // m, game frame: where the part's object sits
    bool CentreOrigin = false;            // the centre of the part's bounds instead of Origin
    float PartScale = 1;                  // about the origin, after the model's scale
    int MaxVertices = 0;                  // 0: the mapping's MaxVertices
};

struct ImportMapping {
    float Scale = 1;                      // model units to metres
    bool MirrorX = false;                 // a right-handed model (+X its left) mirrors into this frame
    std::array<float, 3> Offset{0, 0, 0}; // m, added after scaling
    int MaxVertices = 4000;               // per part
    std::string OutputFolder;             // content path of the folder the meshes go to
    std::vector<PartMapping> Parts;

    // The mapping in `path`, or nullopt with "<file>: <JSON pointer>: <what>" in `error`.
    static std::optional<ImportMapping> Load(const std::filesystem::path& path, std::string& error);
};

struct ImportedPart {
    std::string Name;
    std::unique_ptr<engine::Mesh> Mesh;
    std::size_t SourceVertices = 0; // before simplification
    std::array<float, 3> Origin{0, 0, 0};
};

class MeshImporter {
public:
    // The model's sub-mesh names, in the order the model holds them.
    static std::vector<std::string> ListSources(const std::filesystem::path& model, std::string& error);

    // Builds every part; gives an empty list with the reason in `error` when the model cannot
    // be read or a selection takes nothing.
    static std::vector<ImportedPart> Import(const ImportMapping& mapping, const std::filesystem::path& model,
                                            std::string& error);

    // Writes each part as <contentFolder>/<OutputFolder>/<Name>.mesh and its .json asset.
    static bool WriteParts(const ImportMapping& mapping, const std::vector<ImportedPart>& parts,
                           const std::filesystem::path& contentFolder, std::string& error);

    // Gives every binary mesh in `folder` new levels of detail (meshlod::AddLevels), leaving
    // its vertices, triangles and sub-meshes as they are, so committed meshes gain levels
    // without their model; one line per file in `report` (its triangles, each level's, and
    // the level's error). False with the reason in `error` for an unreadable or bad file.
    static bool AddLevelsToFolder(const std::filesystem::path& folder, std::vector<std::string>& report,
                                  std::string& error);
};

} // namespace meshimport
