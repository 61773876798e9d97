/*
 * Turns a model file read by assimp into game meshes, steered by a JSON mapping. A mapping is
 * loaded and checked first; import then flattens the node tree into named source meshes, gathers
 * the chosen triangles of each part into one vertex list with an index list per sub-mesh,
 * simplifies them together and moves them about the part's origin. The built parts stay in memory
 * until a separate step writes each as a binary mesh and a JSON asset. A second route skips the
 * model and gives a folder of binary meshes new levels of detail in place. Failures come back as
 * text in an error string.
 */
#include "tools/meshimport/MeshImporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include "engine/render/MeshFile.h"
#include "tools/meshlod/MeshLodBuilder.h"

namespace meshimport {
namespace {

using Json = nlohmann::json;

// Reads mapping fields with the JSON pointer of each, so a bad value names its place.
struct FieldReader {
    std::string File;
    std::string Error;

    bool Fail(const std::string& pointer, const std::string& what) {
        if (Error.empty()) Error = File + ": " + pointer + ": " + what;
        return false;
    }
    // A missing key is a success that leaves `out` as it was, so the caller's initial value serves
    // as the default. A value of the wrong type also leaves it untouched, but records an error.
    bool Number(const Json& object, const std::string& pointer, const char* key, float& out) {
        if (!object.contains(key)) return true;
        if (!object[key].is_number()) return Fail(pointer + "/" + key, "expected a number");
        out = object[key].get<float>();
        return true;
    }
    // The whole array is checked before anything is copied, so `out` never ends up half changed.
    bool Vector(const Json& object, const std::string& pointer, const char* key, std::array<float, 3>& out) {
        if (!object.contains(key)) return true;
        const Json& value = object[key];
        if (!value.is_array() || value.size() != 3 || !std::all_of(value.begin(), value.end(), [](const Json& v) {
                return v.is_number();
            })) {
            return Fail(pointer + "/" + key, "expected [x, y, z]");
        }
        for (int k = 0; k < 3; ++k) out[k] = value[k].get<float>();
        return true;
    }
};

// Appends to `out`, which must come in fresh. Stops at the first bad field and returns false; the
// text is then in the reader.
bool ReadSelection(FieldReader& reader, const Json& json, const std::string& pointer, SourceSelection& out) {
    if (!json.is_object()) return reader.Fail(pointer, "expected an object");
    if (!json.contains("Sources") || !json["Sources"].is_array() || json["Sources"].empty()) {
        return reader.Fail(pointer + "/Sources", "expected a list of name fragments");
    }
    for (std::size_t i = 0; i < json["Sources"].size(); ++i) {
        if (!json["Sources"][i].is_string()) return reader.Fail(pointer + "/Sources/" + std::to_string(i), "expected a string");
        out.Sources.push_back(json["Sources"][i].get<std::string>());
    }
    if (json.contains("Side")) {
        // A value that is not a string becomes "?", which the next test refuses, so both kinds of
        // mistake give the same message.
        out.Side = json["Side"].is_string() ? json["Side"].get<std::string>() : "?";
        if (out.Side != "Left" && out.Side != "Right") return reader.Fail(pointer + "/Side", "expected \"Left\" or \"Right\"");
    }
    for (const char* key : {"MinY", "MaxY"}) {
        float value = 0;
        // Number reports success for a missing key, so absence is tested here; otherwise a missing
        // limit would be stored as 0 and cut triangles instead of leaving the optional empty.
        if (!json.contains(key)) continue;
        if (!reader.Number(json, pointer, key, value)) return false;
        (std::string(key) == "MinY" ? out.MinY : out.MaxY) = value;
    }
    return true;
}

// Matches plain, case-sensitive substrings. A name holding several of the fragments still counts
// once.
bool Contains(const std::string& name, const SourceSelection& selection) {
    return std::any_of(selection.Sources.begin(), selection.Sources.end(),
                       [&](const std::string& fragment) { return name.find(fragment) != std::string::npos; });
}

// Mesh points into the scene owned by the Assimp::Importer, so these entries must not outlive it.
struct SourceMesh {
    std::string Name;
    const aiMesh* Mesh;
    aiMatrix4x4 Transform; // node to model
};

// Walks the tree depth first, a node's own meshes before its children's. A mesh used by two nodes
// is listed twice, each time with that node's transform, so both copies are placed.
void CollectMeshes(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<SourceMesh>& out) {
    // The parent stands on the left because points are multiplied on the right: the node's own
    // transform applies first, then its ancestors'.
    const aiMatrix4x4 transform = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh* mesh = scene.mMeshes[node.mMeshes[i]];
        std::string material;
        if (mesh->mMaterialIndex < scene.mNumMaterials) {
            aiString name;
            if (scene.mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material = name.C_Str();
        }
        // A material without a readable name leaves the last piece empty, as in "Door/Door01/", so
        // the name still has both slashes.
        out.push_back({std::string(node.mName.C_Str()) + "/" + mesh->mName.C_Str() + "/" + material, mesh, transform});
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) CollectMeshes(scene, *node.mChildren[i], transform, out);
}

// The importer is the caller's because it owns the returned scene: the pointer is good only while
// that importer lives and reads nothing else. SortByPType splits meshes that mix points, lines and
// triangles, so each mesh holds one kind.
const aiScene* ReadModel(Assimp::Importer& importer, const std::filesystem::path& model, std::string& error) {
    // Joined vertices let the simplifier collapse edges; normals are made only where the model has none.
    const aiScene* scene = importer.ReadFile(model.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                                 aiProcess_GenSmoothNormals | aiProcess_SortByPType);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        error = model.string() + ": " + importer.GetErrorString();
        return nullptr;
    }
    return scene;
}

// Interleaved, so that one remap moves position, normal and UV together. The simplifiers are given
// the address of the first Position with sizeof(Vertex) as the stride, and see neither normals nor
// UVs.
struct Vertex {
    engine::Vector3 Position;
    engine::Vector3 Normal;
    engine::Vector2 UV;
};

// Counts distinct vertices over the sub-meshes together, so one shared by two of them counts once:
// {0, 1, 2} and {2, 1, 3} give 4. Every index must be below vertexCount.
std::size_t UsedVertices(std::size_t vertexCount, const std::vector<std::vector<std::uint32_t>>& subMeshes) {
    std::vector<char> seen(vertexCount, 0);
    std::size_t count = 0;
    for (const auto& indices : subMeshes) {
        // The assignment marks the vertex and yields 1, so the first meeting adds one and later
        // ones add nothing.
        for (std::uint32_t index : indices) count += seen[index] ? 0 : (seen[index] = 1);
    }
    return count;
}

// Every sub-mesh simplified to the same share of its triangles.
std::vector<std::vector<std::uint32_t>> SimplifiedBy(const std::vector<Vertex>& vertices,
                                                     const std::vector<std::vector<std::uint32_t>>& subMeshes, float share) {
    std::vector<std::vector<std::uint32_t>> result;
    for (const auto& indices : subMeshes) {
        // The target counts indices, so it is rounded down to whole triangles and kept at one
        // triangle or more: 300 indices at share 0.125 give 37.5, cut to 37, then 36, which is 12
        // triangles.
        const std::size_t target = std::max<std::size_t>(3, static_cast<std::size_t>(indices.size() * share) / 3 * 3);
        std::vector<std::uint32_t> out(indices.size());
        // The result is a new index list into the same vertices, which stay in place. The error
        // limit of 0.02, relative to the mesh's size, can end the work before the target is
        // reached, so `kept` may be larger than asked.
        std::size_t kept = meshopt_simplify(out.data(), indices.data(), indices.size(), &vertices[0].Position.x,
                                            vertices.size(), sizeof(Vertex), target, 0.02f);
        // Up to half as much again is accepted: with a target of 36 the sloppy pass starts only
        // above 54 indices.
        if (kept > target * 3 / 2) {
            // Seams and borders can stop the careful simplifier; the sloppy one ignores them.
            kept = meshopt_simplifySloppy(out.data(), indices.data(), indices.size(), &vertices[0].Position.x,
                                          vertices.size(), sizeof(Vertex), target, 0.05f);
        }
        // A sub-mesh that would collapse to nothing keeps its full index list, so its material
        // slot still has something to draw.
        if (kept < 3) {
            result.push_back(indices);
            continue;
        }
        out.resize(kept);
        result.push_back(std::move(out));
    }
    return result;
}

// Simplifies each sub-mesh by the same share, the largest share (found by halving the
// interval) whose vertices fit the budget, then drops the vertices no triangle uses.
void Simplify(std::vector<Vertex>& vertices, std::vector<std::vector<std::uint32_t>>& subMeshes, std::size_t budget) {
    // A part already within budget skips the search but still goes through the compaction below.
    if (UsedVertices(vertices.size(), subMeshes) > budget) {
        float low = 0, high = 1;
        // Stands in as the result when none of the shares tried below fits the budget.
        std::vector<std::vector<std::uint32_t>> best = SimplifiedBy(vertices, subMeshes, 0.01f);
        for (int step = 0; step < 10; ++step) {
            // Starts at 0.5, then goes to 0.75 if that fitted or 0.25 if not. Ten halvings leave
            // an interval of 1/1024, and `best` holds the last share that fitted.
            const float share = 0.5f * (low + high);
            auto candidate = SimplifiedBy(vertices, subMeshes, share);
            if (UsedVertices(vertices.size(), candidate) <= budget) {
                low = share;
                best = std::move(candidate);
            } else {
                high = share;
            }
        }
        subMeshes = std::move(best);
    }
    // The sub-meshes are joined so that one remap serves them all; separate remaps would give a
    // shared vertex conflicting new numbers. Triangles rejected by side or height leave unused
    // vertices behind even when nothing was simplified.
    std::vector<std::uint32_t> all;
    for (const auto& indices : subMeshes) all.insert(all.end(), indices.begin(), indices.end());
    std::vector<std::uint32_t> remap(vertices.size());
    // Numbers vertices in order of first use: indices 5, 2, 7 map to 0, 1, 2. The return value is
    // the number of vertices in use, which sizes the compacted buffer.
    const std::size_t unique = meshopt_optimizeVertexFetchRemap(remap.data(), all.data(), all.size(), vertices.size());
    std::vector<Vertex> compact(unique);
    meshopt_remapVertexBuffer(compact.data(), vertices.data(), vertices.size(), sizeof(Vertex), remap.data());
    // Vertices and indices must go through the same remap; changing one without the other would
    // make triangles point at the wrong corners.
    for (auto& indices : subMeshes) meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
    vertices = std::move(compact);
}

} // namespace

std::optional<ImportMapping> ImportMapping::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, which is tested below together
    // with a root that is not an object.
    const Json json = Json::parse(text.str(), nullptr, false);
    FieldReader reader{path.string(), {}};
    if (json.is_discarded() || !json.is_object()) {
        error = path.string() + ": not a JSON object";
        return std::nullopt;
    }
    ImportMapping mapping;
    // Read through a float because the reader knows no integers. It starts at the default, so a
    // missing key keeps 4000, and a fraction is cut off: 2500.9 becomes 2500.
    float maxVertices = static_cast<float>(mapping.MaxVertices);
    // Results of these reads are not tested one by one; the reader remembers the first failure and
    // the check before the return turns it into nullopt.
    reader.Number(json, "", "Scale", mapping.Scale);
    reader.Vector(json, "", "Offset", mapping.Offset);
    reader.Number(json, "", "MaxVertices", maxVertices);
    mapping.MaxVertices = static_cast<int>(maxVertices);
    if (json.contains("MirrorX")) {
        if (!json["MirrorX"].is_boolean()) reader.Fail("/MirrorX", "expected true or false");
        else mapping.MirrorX = json["MirrorX"].get<bool>();
    }
    if (!json.contains("OutputFolder") || !json["OutputFolder"].is_string()) {
        reader.Fail("/OutputFolder", "expected the content path of the output folder");
    } else {
        mapping.OutputFolder = json["OutputFolder"].get<std::string>();
    }
    // Refuses negative scales as well as 0; mirroring is asked for through MirrorX, which also
    // turns the winding.
    if (!(mapping.Scale > 0)) reader.Fail("/Scale", "must be above 0");
    if (!json.contains("Parts") || !json["Parts"].is_array()) {
        reader.Fail("/Parts", "expected a list of parts");
    } else {
        for (std::size_t i = 0; i < json["Parts"].size() && reader.Error.empty(); ++i) {
            const Json& partJson = json["Parts"][i];
            const std::string pointer = "/Parts/" + std::to_string(i);
            PartMapping part;
            if (!partJson.is_object() || !partJson.contains("Name") || !partJson["Name"].is_string()) {
                reader.Fail(pointer + "/Name", "expected the part's name");
                break;
            }
            part.Name = partJson["Name"].get<std::string>();
            reader.Vector(partJson, pointer, "Origin", part.Origin);
            reader.Number(partJson, pointer, "PartScale", part.PartScale);
            float partBudget = 0;
            reader.Number(partJson, pointer, "MaxVertices", partBudget);
            part.MaxVertices = static_cast<int>(partBudget);
            if (partJson.contains("CentreOrigin")) part.CentreOrigin = partJson["CentreOrigin"].is_boolean() && partJson["CentreOrigin"].get<bool>();
            if (!partJson.contains("SubMeshes") || !partJson["SubMeshes"].is_array() || partJson["SubMeshes"].empty()) {
                reader.Fail(pointer + "/SubMeshes", "expected a list of selections");
                break;
            }
            for (std::size_t s = 0; s < partJson["SubMeshes"].size(); ++s) {
                SourceSelection selection;
                // This break leaves only the inner loop. The unfinished part is still appended,
                // but the recorded error ends the outer loop and the mapping is never returned.
                if (!ReadSelection(reader, partJson["SubMeshes"][s], pointer + "/SubMeshes/" + std::to_string(s), selection)) break;
                part.SubMeshes.push_back(std::move(selection));
            }
            mapping.Parts.push_back(std::move(part));
        }
    }
    if (!reader.Error.empty()) {
        error = reader.Error;
        return std::nullopt;
    }
    return mapping;
}

// Names come in the depth-first order of CollectMeshes, in the form that Sources fragments are
// matched against. Vertex counts are taken after assimp has joined identical vertices, so they can
// differ from the file's own.
std::vector<std::string> MeshImporter::ListSources(const std::filesystem::path& model, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = ReadModel(importer, model, error);
    std::vector<std::string> names;
    if (scene == nullptr) return names;
    std::vector<SourceMesh> meshes;
    CollectMeshes(*scene, *scene->mRootNode, aiMatrix4x4(), meshes);
    for (const SourceMesh& mesh : meshes) names.push_back(mesh.Name + " (" + std::to_string(mesh.Mesh->mNumVertices) + " vertices)");
    return names;
}

// Each part is built from the full source list on its own, so two parts may take the same source.
// Any selection without triangles drops the parts already built and returns an empty list.
std::vector<ImportedPart> MeshImporter::Import(const ImportMapping& mapping, const std::filesystem::path& model, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = ReadModel(importer, model, error);
    if (scene == nullptr) return {};
    std::vector<SourceMesh> sources;
    CollectMeshes(*scene, *scene->mRootNode, aiMatrix4x4(), sources);

    const float mirror = mapping.MirrorX ? -1.f : 1.f;
    // Mirrors and scales first, then adds the offset, so the offset is in metres and is not
    // mirrored. With Scale 0.01, MirrorX and an x offset of 0.5, a model x of 200 becomes -2 + 0.5
    // = -1.5.
    auto toGame = [&](const aiVector3D& p) {
        return engine::Vector3(mirror * p.x * mapping.Scale + mapping.Offset[0], p.y * mapping.Scale + mapping.Offset[1],
                               p.z * mapping.Scale + mapping.Offset[2]);
    };

    std::vector<ImportedPart> parts;
    for (const PartMapping& partMapping : mapping.Parts) {
        std::vector<Vertex> vertices;
        // Sized from the mapping, so index list s keeps the order of the part's selections. All of
        // them index the one `vertices` list.
        std::vector<std::vector<std::uint32_t>> subMeshes(partMapping.SubMeshes.size());
        for (std::size_t s = 0; s < partMapping.SubMeshes.size(); ++s) {
            const SourceSelection& selection = partMapping.SubMeshes[s];
            for (const SourceMesh& source : sources) {
                // A source that matches two selections of a part is added for each, with its own
                // copy of the vertices.
                if (!Contains(source.Name, selection)) continue;
                const aiMesh& mesh = *source.Mesh;
                aiMatrix3x3 normalTransform(source.Transform);
                // The inverse transpose keeps normals at right angles to the surface when a node
                // scales its axes unequally. It can change their length, hence the Normalize
                // below.
                normalTransform.Inverse().Transpose();
                // Taken before this source's vertices are added: its faces count from 0, so with
                // 120 vertices already present corner 2 becomes 122.
                const auto base = static_cast<std::uint32_t>(vertices.size());
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    Vertex vertex;
                    vertex.Position = toGame(source.Transform * mesh.mVertices[v]);
                    if (mesh.mNormals != nullptr) {
                        aiVector3D n = normalTransform * mesh.mNormals[v];
                        n.Normalize();
                        // Follows the mirror in toGame. The mapping's scale is the same on all
                        // axes and the offset only moves points, so neither affects a direction.
                        vertex.Normal = engine::Vector3(mirror * n.x, n.y, n.z);
                    }
                    if (mesh.mTextureCoords[0] != nullptr) {
                        vertex.UV = engine::Vector2(mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y);
                    }
                    vertices.push_back(vertex);
                }
                for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                    const aiFace& face = mesh.mFaces[f];
                    // Triangulation leaves points and lines as they are, and those faces are
                    // passed over here.
                    if (face.mNumIndices != 3) continue;
                    std::array<std::uint32_t, 3> corner{base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]};
                    // Tests use the centre in the game's frame, after the mirror, so a triangle is
                    // kept or dropped whole. Corners at x of -0.2, -0.1 and 0.6 have their centre
                    // at 0.1 and count as right.
                    const engine::Vector3 centre = (vertices[corner[0]].Position + vertices[corner[1]].Position +
                                                    vertices[corner[2]].Position) / 3.f;
                    // Both sides are strict, so a triangle centred exactly on x = 0 belongs to
                    // neither and is taken only when Side is empty.
                    if (selection.Side == "Left" && !(centre.x < 0)) continue;
                    if (selection.Side == "Right" && !(centre.x > 0)) continue;
                    // Both height limits include their own value: with MinY 0.5 a centre at
                    // exactly 0.5 stays. Two selections that meet at one height both take a
                    // triangle centred on it.
                    if (selection.MinY && centre.y < *selection.MinY) continue;
                    if (selection.MaxY && centre.y > *selection.MaxY) continue;
                    // A mirror turns the model's winding around; this frame's front side is
                    // the one cross(b - a, c - a) points to.
                    if (mapping.MirrorX) std::swap(corner[1], corner[2]);
                    subMeshes[s].insert(subMeshes[s].end(), corner.begin(), corner.end());
                }
            }
            // Besides reporting a fragment or limit that matches nothing, this guarantees the
            // simplifier at least one vertex, since it takes the address of the first.
            if (subMeshes[s].empty()) {
                error = partMapping.Name + ": sub-mesh " + std::to_string(s) + " selects no triangle of the model";
                return {};
            }
        }
        ImportedPart part;
        part.Name = partMapping.Name;
        std::vector<std::uint32_t> all;
        for (const auto& indices : subMeshes) all.insert(all.end(), indices.begin(), indices.end());
        {
            // Has to come before Simplify, which replaces the vertices. Counting through the
            // indices leaves out vertices whose triangles were all rejected.
            std::vector<char> seen(vertices.size(), 0);
            for (std::uint32_t index : all) part.SourceVertices += seen[index] ? 0 : (seen[index] = 1);
        }
        const int budget = partMapping.MaxVertices > 0 ? partMapping.MaxVertices : mapping.MaxVertices;
        // The floor of 3 allows one triangle and keeps a negative budget from turning into a huge
        // unsigned number.
        Simplify(vertices, subMeshes, static_cast<std::size_t>(std::max(budget, 3)));

        engine::Vector3 origin(partMapping.Origin[0], partMapping.Origin[1], partMapping.Origin[2]);
        // Measured after Simplify, so the centre is that of the vertices actually kept, and unused
        // ones cannot pull it aside. Bounds from -1 to 3 give 1.
        if (partMapping.CentreOrigin) {
            engine::Vector3 low(INFINITY), high(-INFINITY);
            for (const Vertex& vertex : vertices) {
                low = glm::min(low, vertex.Position);
                high = glm::max(high, vertex.Position);
            }
            origin = (low + high) * 0.5f;
        }
        // Given in the game's frame without PartScale, so it is the place at which an object
        // holding this mesh lines up with the model.
        part.Origin = {origin.x, origin.y, origin.z};
        part.Mesh = std::make_unique<engine::Mesh>();
        engine::Mesh& mesh = *part.Mesh;
        for (const Vertex& vertex : vertices) {
            // Taking the origin off before scaling keeps that point fixed: origin 2, position 3
            // and PartScale 0.5 give 0.5.
            mesh.Vertices.push_back((vertex.Position - origin) * partMapping.PartScale);
            mesh.Normals.push_back(vertex.Normal);
            mesh.UV.push_back(vertex.UV);
        }
        for (const auto& indices : subMeshes) {
            // The range is recorded before the indices are appended, while the size of Triangles
            // is still its start. Sub-meshes of 300 and 60 indices get {0, 300} and {300, 60}.
            mesh.SubMeshes.push_back({static_cast<std::uint32_t>(mesh.Triangles.size()), static_cast<std::uint32_t>(indices.size())});
            mesh.Triangles.insert(mesh.Triangles.end(), indices.begin(), indices.end());
        }
        // A single range would span the whole of Triangles, so it is left out.
        if (mesh.SubMeshes.size() == 1) mesh.SubMeshes.clear();
        mesh.RecalculateBounds();
        meshlod::AddLevels(mesh);
        parts.push_back(std::move(part));
    }
    return parts;
}

// Stops at the first part that fails; files of earlier parts stay written.
bool MeshImporter::WriteParts(const ImportMapping& mapping, const std::vector<ImportedPart>& parts,
                const std::filesystem::path& contentFolder, std::string& error) {
    const std::filesystem::path folder = contentFolder / mapping.OutputFolder;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    for (const ImportedPart& part : parts) {
        // Joined with "/" as a content path rather than a filesystem path, so the asset's text is
        // the same on every platform.
        const std::string binaryName = mapping.OutputFolder + "/" + part.Name + ".mesh";
        std::ofstream binary(folder / (part.Name + ".mesh"), std::ios::binary | std::ios::trunc);
        binary << engine::MeshFile::Encode(*part.Mesh);
        std::ofstream asset(folder / (part.Name + ".json"), std::ios::trunc);
        asset << "{\"type\": \"Mesh\", \"Binary\": \"" << binaryName << "\"}\n";
        // A stream that could not be opened stays failed, so this also catches a folder that could
        // not be created above.
        if (!binary || !asset) {
            error = (folder / part.Name).string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

} // namespace meshimport

namespace meshimport {

// Looks at the folder itself, not its subfolders. Files are rewritten one after another, so when a
// bad file stops the run, those before it already have their new levels.
bool MeshImporter::AddLevelsToFolder(const std::filesystem::path& folder, std::vector<std::string>& report,
                                     std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        if (entry.path().extension() == ".mesh") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives the same processing and report order on each
    // run.
    std::sort(files.begin(), files.end());
    // When the folder cannot be opened the iterator is already at its end, so the loop above does
    // nothing and the reason is in `code`.
    if (code || files.empty()) {
        error = folder.string() + ": " + (code ? code.message() : std::string("no .mesh files"));
        return false;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::Mesh mesh;
        if (!engine::MeshFile::Decode(bytes, mesh, error)) {
            error = file.string() + ": " + error;
            return false;
        }
        meshlod::AddLevels(mesh);
        std::string line = file.filename().string() + ": " + std::to_string(mesh.Triangles.size() / 3) + " triangles";
        for (const engine::MeshLod& lod : mesh.Lods) {
            char level[64];
            // Level errors are in metres and shown in millimetres: 300 triangles with an error of
            // 0.0025 add ", 300 (2.5 mm)" to the line.
            std::snprintf(level, sizeof level, ", %zu (%.1f mm)", lod.Triangles.size() / 3, lod.Error * 1000.f);
            line += level;
        }
        report.push_back(line);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << engine::MeshFile::Encode(mesh);
    }
    return true;
}

} // namespace meshimport
