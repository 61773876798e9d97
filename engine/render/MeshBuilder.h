#pragma once
// Simple meshes made in code: boxes, ground planes, cylinders (wheels), spheres. Every mesh
// is centred on the origin, has normals and texture coordinates, faces outwards (see the
// winding rule in Mesh.h) and has its bounds computed. Sizes are full sizes in metres.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class MeshAxis { X, Y, Z };

class MeshBuilder {
public:
    // A box of `size`, 24 vertices (flat faces); texture coordinates 0..1 per face.
    static std::unique_ptr<Mesh> Box(const Vector3& size = Vector3(1.f));
    // The same box with every face split into `segments` x `segments` quads (at least 1), so
    // that it can be dented: 6 x (segments + 1)^2 vertices.
    static std::unique_ptr<Mesh> Box(const Vector3& size, int segments);
    // A flat rectangle in the XZ plane facing +Y, `size` = (x, z), split into
    // `segments` x `segments` cells (at least 1); texture coordinates 0..1 over the plane.
    static std::unique_ptr<Mesh> Plane(const Vector2& size = Vector2(10.f), int segments = 1);
    // The same with `segmentsX` cells along x and `segmentsZ` along z (at least 1 each): long
    // roads as tiles of about equal size.
    static std::unique_ptr<Mesh> Plane(const Vector2& size, int segmentsX, int segmentsZ);
    // A closed cylinder of `radius` and `length` along `axis`; `segments` around (at least
    // 3). Wheels use MeshAxis::X, the axle. Caps and side have their own vertices.
    static std::unique_ptr<Mesh> Cylinder(float radius = 0.5f, float length = 1.f, int segments = 24,
                                          MeshAxis axis = MeshAxis::Y);
    // A sphere of `radius` with `segments` around Y (at least 3) and `rings` from pole to
    // pole (at least 2); smooth normals.
    static std::unique_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
};

} // namespace engine
