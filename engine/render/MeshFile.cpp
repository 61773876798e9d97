/*
 * Converts a mesh's arrays to and from a compact little-endian byte string. The layout is a header
 * with counts and flags, positions, optional normals and texture coordinates, indices, sub-meshes
 * and, if flagged, coarser levels over the same vertices. Encode and Decode walk this layout in
 * the same order, so a change to one needs the same change in the other. Decode compares the
 * announced sizes with the bytes present before it allocates or reads, fills local arrays, and
 * moves them into the mesh only once everything has passed.
 */
#include "engine/render/MeshFile.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace engine {
namespace {
// The 8 magic bytes, then five 32-bit words: vertex, index and sub-mesh counts, flags and a
// reserved zero; 28 bytes in all.
constexpr std::size_t HeaderSize = 8 + 5 * 4;

void Append(std::string& out, const void* data, std::size_t bytes) {
    out.append(static_cast<const char*>(data), bytes);
}
// Writes the lowest byte first by shifting, so the file is the same whatever the host's byte
// order: 36 becomes the bytes 36, 0, 0, 0.
void AppendU32(std::string& out, std::uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Append(out, bytes, 4);
}
// Copies each float's bit pattern into an integer, which keeps the value exact and gives it the
// byte order of AppendU32.
void AppendFloats(std::string& out, const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], 4);
        AppendU32(out, bits);
    }
}

// Reads forward through the bytes; every read checks that enough is left.
class Reader {
public:
    // Only views the bytes; they must outlive the reader.
    explicit Reader(std::string_view bytes) : _Bytes(bytes) {}
    std::size_t Left() const { return _Bytes.size() - _At; }
    // Precondition: at least 4 bytes left. The decoding functions compare Left() with the size of
    // a whole block first, then read it without further tests. Going past the end would also make
    // the unsigned Left() wrap to a huge number.
    std::uint32_t U32() {
        const auto* p = reinterpret_cast<const unsigned char*>(_Bytes.data() + _At);
        _At += 4;
        // Unsigned bytes widened before the shift keep a top byte of 128 or more from disturbing
        // the sign bit of an int.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    float F32() {
        const std::uint32_t bits = U32();
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void Skip(std::size_t bytes) { _At += bytes; }

private:
    std::string_view _Bytes;
    std::size_t _At = 0;
};
// Reads `count` index ranges into `out`, for the mesh itself or for one level; `what` prefixes the
// error text. The caller must already have checked that count * 8 bytes are left, since the resize
// and the reads rely on it. Ranges are tested one by one, so overlaps and gaps between them are
// accepted.
bool SubMeshesFit(Reader& in, std::uint64_t count, std::uint64_t indexCount, std::vector<SubMesh>& out,
                  const std::string& what, std::string& error) {
    out.resize(count);
    for (std::size_t i = 0; i < out.size(); ++i) {
        SubMesh& sub = out[i];
        sub.First = in.U32();
        sub.Count = in.U32();
        // Comparing Count with the room after First avoids a sum that could overflow, and the test
        // of First before it keeps the subtraction from going below zero. With 36 indices, first
        // 30 and count 6 pass, count 9 fails, and an empty range at 36 passes.
        if (sub.First % 3 != 0 || sub.Count % 3 != 0 || sub.First > indexCount || sub.Count > indexCount - sub.First) {
            error = what + "sub-mesh " + std::to_string(i) + " (first " + std::to_string(sub.First) + ", count " +
                    std::to_string(sub.Count) + ") is not whole triangles inside the " +
                    std::to_string(indexCount) + " indices";
            return false;
        }
    }
    return true;
}

// The levels after the sub-meshes: a count, then per level its error, index and sub-mesh
// counts, indices and sub-meshes; nothing may follow the last.
bool DecodeLods(Reader& in, std::uint64_t vertexCount, std::uint64_t subMeshCount, std::vector<MeshLod>& levels,
                std::string& error) {
    // Decode has already counted these 4 bytes in its size check. The count itself is not used to
    // reserve memory: a number too large for the data ends at the first level whose header does
    // not fit.
    const std::uint32_t count = in.U32();
    for (std::uint32_t level = 0; level < count; ++level) {
        const std::string what = "level " + std::to_string(level) + ": ";
        if (in.Left() < 12) {
            error = what + "truncated: " + std::to_string(in.Left()) + " bytes where its header needs 12";
            return false;
        }
        // The reference stays valid because `levels` does not grow again in this round. A failure
        // leaves a partial list, which Decode discards.
        MeshLod& lod = levels.emplace_back();
        lod.Error = in.F32();
        const std::uint64_t indexCount = in.U32();
        const std::uint64_t levelSubMeshes = in.U32();
        // Errors may stay equal but not shrink from level to level: 0.01, 0.01, 0.05 passes, 0.05,
        // 0.01 does not. The finite test comes first because NaN would slip through both
        // comparisons.
        if (!std::isfinite(lod.Error) || lod.Error < 0 || (level > 0 && lod.Error < levels[level - 1].Error)) {
            error = what + "error " + std::to_string(lod.Error) + " is not finite, or below the level before";
            return false;
        }
        // Levels must have as many sub-meshes as the mesh so that a material slot means the same
        // range number in each of them.
        if (indexCount % 3 != 0 || levelSubMeshes != subMeshCount) {
            error = what + std::to_string(indexCount) + " indices and " + std::to_string(levelSubMeshes) +
                    " sub-meshes are not whole triangles in the mesh's " + std::to_string(subMeshCount) +
                    " sub-meshes";
            return false;
        }
        // The counts are 64-bit here, so the products cannot overflow. A level of 36 indices and 1
        // sub-mesh needs 144 + 8 = 152 bytes. This must stay ahead of the resize below.
        if (in.Left() < indexCount * 4 + levelSubMeshes * 8) {
            error = what + "truncated: " + std::to_string(in.Left()) + " bytes where it announces " +
                    std::to_string(indexCount * 4 + levelSubMeshes * 8);
            return false;
        }
        lod.Triangles.resize(indexCount);
        for (std::size_t i = 0; i < lod.Triangles.size(); ++i) {
            lod.Triangles[i] = in.U32();
            if (lod.Triangles[i] >= vertexCount) {
                error = what + "index " + std::to_string(i) + " names vertex " + std::to_string(lod.Triangles[i]) +
                        " of " + std::to_string(vertexCount);
                return false;
            }
        }
        if (!SubMeshesFit(in, levelSubMeshes, indexCount, lod.SubMeshes, what, error)) return false;
    }
    if (in.Left() != 0) {
        error = "trailing bytes: " + std::to_string(in.Left()) + " after the last level";
        return false;
    }
    return true;
}

} // namespace

// Writes normals or texture coordinates only if there is exactly one per vertex; otherwise the
// block is left out and its flag stays clear. Indices, sub-meshes and levels are written as they
// are, so they must already meet the rules Decode checks for the result to load again.
std::string MeshFile::Encode(const Mesh& mesh) {
    const bool normals = !mesh.Normals.empty() && mesh.Normals.size() == mesh.Vertices.size();
    const bool uv = !mesh.UV.empty() && mesh.UV.size() == mesh.Vertices.size();
    std::string out;
    // 32 bytes per vertex is the full case: 3 + 3 + 2 floats of 4 bytes. Levels are not counted,
    // so the string may still grow for them.
    out.reserve(HeaderSize + mesh.Vertices.size() * 32 + mesh.Triangles.size() * 4 + mesh.SubMeshes.size() * 8);
    Append(out, Magic.data(), Magic.size());
    AppendU32(out, static_cast<std::uint32_t>(mesh.Vertices.size()));
    AppendU32(out, static_cast<std::uint32_t>(mesh.Triangles.size()));
    AppendU32(out, static_cast<std::uint32_t>(mesh.SubMeshes.size()));
    const bool lods = !mesh.Lods.empty();
    AppendU32(out, (normals ? HasNormals : 0u) | (uv ? HasUV : 0u) | (lods ? HasLods : 0u));
    AppendU32(out, 0);
    for (const Vector3& v : mesh.Vertices) AppendFloats(out, &v.x, 3);
    if (normals) {
        for (const Vector3& n : mesh.Normals) AppendFloats(out, &n.x, 3);
    }
    if (uv) {
        for (const Vector2& t : mesh.UV) AppendFloats(out, &t.x, 2);
    }
    for (std::uint32_t index : mesh.Triangles) AppendU32(out, index);
    for (const SubMesh& sub : mesh.SubMeshes) {
        AppendU32(out, sub.First);
        AppendU32(out, sub.Count);
    }
    // Without levels not even a zero count is written, because Decode then expects the data to end
    // with the sub-meshes.
    if (!lods) return out;
    AppendU32(out, static_cast<std::uint32_t>(mesh.Lods.size()));
    for (const MeshLod& lod : mesh.Lods) {
        AppendFloats(out, &lod.Error, 1);
        AppendU32(out, static_cast<std::uint32_t>(lod.Triangles.size()));
        AppendU32(out, static_cast<std::uint32_t>(lod.SubMeshes.size()));
        for (std::uint32_t index : lod.Triangles) AppendU32(out, index);
        for (const SubMesh& sub : lod.SubMeshes) {
            AppendU32(out, sub.First);
            AppendU32(out, sub.Count);
        }
    }
    return out;
}

// On failure returns false with the reason in `error` and leaves `mesh` as it was. On success only
// the six arrays are replaced; bounds and Version() are not touched here.
bool MeshFile::Decode(std::string_view bytes, Mesh& mesh, std::string& error) {
    if (bytes.size() < HeaderSize) {
        error = "truncated header: " + std::to_string(bytes.size()) + " bytes of " + std::to_string(HeaderSize);
        return false;
    }
    if (bytes.substr(0, Magic.size()) != Magic) {
        error = "not a mesh file (the first 8 bytes are not \"WHMESH1\")";
        return false;
    }
    Reader in(bytes);
    in.Skip(Magic.size());
    const std::uint64_t vertexCount = in.U32();
    const std::uint64_t indexCount = in.U32();
    const std::uint64_t subMeshCount = in.U32();
    const std::uint32_t flags = in.U32();
    const std::uint32_t reserved = in.U32();
    // An unknown flag could announce a block this code would misread as the next one, so it
    // refuses the file instead of being ignored.
    if ((flags & ~(HasNormals | HasUV | HasLods)) != 0 || reserved != 0) {
        error = "unknown flags " + std::to_string(flags) + " or reserved word " + std::to_string(reserved);
        return false;
    }
    if (indexCount % 3 != 0) {
        error = std::to_string(indexCount) + " indices is not a whole number of triangles";
        return false;
    }
    const std::uint64_t floatsPerVertex = 3 + ((flags & HasNormals) ? 3 : 0) + ((flags & HasUV) ? 2 : 0);
    // 24 vertices with normals and texture coordinates, 36 indices and 1 sub-mesh give 24 * 8 * 4
    // + 144 + 8 = 920 bytes after the header. Counts are widened to 64 bits before multiplying, so
    // even the largest 32-bit ones cannot wrap to a small size.
    const std::uint64_t expected = vertexCount * floatsPerVertex * 4 + indexCount * 4 + subMeshCount * 8;
    const bool lods = (flags & HasLods) != 0;
    // With levels, the levels' own sizes follow the sub-meshes and are checked there.
    const std::uint64_t needed = expected + (lods ? 4 : 0);
    // Without levels the length must match exactly. With them only a minimum is known, including
    // the 4-byte level count, and DecodeLods rejects leftovers at the end.
    if (lods ? in.Left() < needed : in.Left() != expected) {
        error = std::string(in.Left() < needed ? "truncated" : "trailing bytes") + ": " +
                std::to_string(in.Left()) + " bytes of data where the header announces " + std::to_string(needed) +
                (lods ? " or more" : "");
        return false;    }
    // The size check above bounds these allocations by the length of the input.
    std::vector<Vector3> vertices(vertexCount);
    std::vector<Vector3> normals((flags & HasNormals) ? vertexCount : 0);
    std::vector<Vector2> uv((flags & HasUV) ? vertexCount : 0);
    // One component at a time: the order of a call's arguments is not defined.
    for (Vector3& v : vertices) {
        for (int k = 0; k < 3; ++k) v[k] = in.F32();
    }
    for (Vector3& n : normals) {
        for (int k = 0; k < 3; ++k) n[k] = in.F32();
    }
    for (Vector2& t : uv) {
        for (int k = 0; k < 2; ++k) t[k] = in.F32();
    }
    // One NaN or infinite coordinate refuses the whole file.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            error = "vertex " + std::to_string(i) + " is not a finite position";
            return false;
        }
    }
    std::vector<std::uint32_t> triangles(indexCount);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        triangles[i] = in.U32();
        // With no vertices every index fails, so a file without vertices can only pass with no
        // indices either.
        if (triangles[i] >= vertexCount) {
            error = "index " + std::to_string(i) + " names vertex " + std::to_string(triangles[i]) + " of " +
                    std::to_string(vertexCount);
            return false;
        }
    }
    std::vector<SubMesh> subMeshes;
    if (!SubMeshesFit(in, subMeshCount, indexCount, subMeshes, "", error)) return false;
    std::vector<MeshLod> levels;
    if (lods && !DecodeLods(in, vertexCount, subMeshCount, levels, error)) return false;
    // Nothing can fail from here on, so the mesh gets all the new arrays or none. Levels the mesh
    // had before are replaced too, by an empty list if the file has none.
    mesh.Vertices = std::move(vertices);
    mesh.Normals = std::move(normals);
    mesh.UV = std::move(uv);
    mesh.Triangles = std::move(triangles);
    mesh.SubMeshes = std::move(subMeshes);
    mesh.Lods = std::move(levels);
    return true;
}

} // namespace engine
