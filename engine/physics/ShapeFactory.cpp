/*
 * Turns a collider's settings into a Bullet shape, its offset and a volume. BuildShape picks a
 * builder by kind, and each fills one ShapeData, which also owns the arrays that Bullet points
 * into. Sizes are made positive or clamped to a minimum, so zero or mirrored scales still give a
 * solid shape, while a missing mesh or malformed terrain leaves Shape null. RefitShape later
 * updates a triangle tree in place, and relies on the arrays and the flag that BuildMesh left
 * behind.
 */
#include "engine/physics/ShapeFactoryInternal.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

constexpr float MinimumExtent = 1e-4f; // m; Bullet shapes must not be flat
constexpr float HullMargin = 0.01f;   // m; hulls grow by their margin, so keep it thin

float SphereVolume(float radius) { return 4.f / 3.f * math::Pi * radius * radius * radius; }

// The scale keeps its sign here, unlike in the sizes, so a mirrored object moves its centre to the
// other side: centre (1,0,0) at scale (-2,1,1) lands at (-2,0,0).
btTransform Offset(const Vector3& scale, const Vector3& center) {
    return btTransform(btQuaternion::getIdentity(), ToBullet(scale * center));
}

void BuildBox(const BoxCollider& box, const Vector3& scale, ShapeData& data) {
    // Size (2,1,0) at scale (1,-3,1) gives half extents (1, 1.5, 0.0001): the sign is dropped and
    // the flat axis is thickened.
    const Vector3 half = glm::max(glm::abs(box.Size() * scale) * 0.5f, Vector3(MinimumExtent));
    auto shape = std::make_unique<btBoxShape>(ToBullet(half));
    // The box margin lies inside the box; keep it below the thinnest half extent.
    shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    data.Shape = std::move(shape);
    data.Offset = Offset(scale, box.Center());
    data.Volume = 8.f * half.x * half.y * half.z;
}

// A sphere cannot stretch, so the largest axis scale sets the radius: 0.5 m at scale (1,2,-3)
// becomes 1.5 m.
void BuildSphere(const SphereCollider& sphere, const Vector3& scale, ShapeData& data) {
    const Vector3 s = glm::abs(scale);
    const float radius = std::max(std::abs(sphere.Radius()) * std::max({s.x, s.y, s.z}), MinimumExtent);
    data.Shape = std::make_unique<btSphereShape>(radius);
    data.Offset = Offset(scale, sphere.Center());
    data.Volume = SphereVolume(radius);
}

// `cylinder` is the length between the cap centres, as Bullet expects, not the total height. Any
// axis other than 0 or 2 means y.
std::unique_ptr<btCollisionShape> MakeCapsule(int axis, float radius, float cylinder) {
    switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    default: return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

// The larger scale across the axis sets the radius, and the scale along it sets the height. Radius
// 0.5 and height 2 along y at scale (1,3,2) give radius 1, height 6 and cylinder 4. The
// direction's value also indexes the scale, so it must be 0, 1 or 2.
void BuildCapsule(const CapsuleCollider& capsule, const Vector3& scale, ShapeData& data) {
    const int axis = static_cast<int>(capsule.Direction());
    const Vector3 s = glm::abs(scale);
    float across = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) across = std::max(across, s[i]);
    }
    const float radius = std::max(std::abs(capsule.Radius()) * across, MinimumExtent);
    const float height = std::abs(capsule.Height()) * s[axis];
    // A height below two radii leaves no cylinder, and the capsule becomes a sphere that is taller
    // than asked.
    const float cylinder = std::max(height - 2.f * radius, 0.f);
    data.Shape = MakeCapsule(axis, radius, cylinder);
    data.Offset = Offset(scale, capsule.Center());
    data.Volume = math::Pi * radius * radius * cylinder + SphereVolume(radius);
}

// Takes no scale: radius, height and centre are used as they stand, and the capsule always runs
// along y.
void BuildCharacter(const CharacterController& character, ShapeData& data) {
    const float radius = std::max(character.Radius(), MinimumExtent);
    const float cylinder = std::max(character.Height() - 2.f * radius, 0.f);
    data.Shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    data.Offset = btTransform(btQuaternion::getIdentity(), ToBullet(character.Center()));
    data.IgnoreRotation = true;
    data.Volume = math::Pi * radius * radius * cylinder + SphereVolume(radius);
}

float BoxVolume(const btVector3& min, const btVector3& max) {
    const btVector3 size = (max - min).absolute();
    return std::max(size.x(), MinimumExtent) * std::max(size.y(), MinimumExtent) * std::max(size.z(), MinimumExtent);
}

void BuildMesh(const MeshCollider& collider, bool onBody, const Vector3& scale, ShapeData& data) {
    const Mesh* mesh = collider.SharedMesh();
    if (mesh == nullptr || mesh->Vertices.empty()) return;
    data.Source = mesh;
    data.SourceVersion = mesh->Version();
    // Bullet's triangle tree is meant for colliders that do not move dynamically, so anything on a
    // body becomes a hull, as does a mesh without one full triangle.
    const bool triangles = !onBody && !collider.Convex() && mesh->Triangles.size() >= 3;
    if (triangles) {
        data.Vertices.resize(mesh->Vertices.size() * 3);
        for (std::size_t i = 0; i < mesh->Vertices.size(); ++i) {
            const Vector3 v = mesh->Vertices[i] * scale;
            data.Vertices[3 * i] = v.x;
            data.Vertices[3 * i + 1] = v.y;
            data.Vertices[3 * i + 2] = v.z;
        }
        // Drops a trailing incomplete triangle: 8 indices become 6.
        const std::size_t count = mesh->Triangles.size() - mesh->Triangles.size() % 3;
        data.Indices.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Indices beyond the vertices would make Bullet read outside the array.
            const std::uint32_t index = mesh->Triangles[i];
            data.Indices.push_back(index < mesh->Vertices.size() ? static_cast<int>(index) : 0);
        }
        // Bullet keeps these pointers and copies nothing, so neither array may be resized from
        // here on. Moving the ShapeData is fine, since moved vectors keep their buffers.
        data.MeshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(count / 3), data.Indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(mesh->Vertices.size()), data.Vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(data.MeshInterface.get(), true, true);
        btVector3 min, max;
        shape->getAabb(btTransform::getIdentity(), min, max);
        // The bounds must be read before the shape is moved into `data`.
        data.Volume = BoxVolume(min, max);
        data.Shape = std::move(shape);
        data.TriangleMesh = true;
        return;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false skips updating the bounds for each point; one recalculation after the loop
    // does it.
    for (const Vector3& vertex : mesh->Vertices) hull->addPoint(ToBullet(vertex * scale), false);
    hull->recalcLocalAabb();
    // Optimising works on a copy, so if it ends with no points the unreduced hull is still there
    // to use.
    auto optimized = std::make_unique<btConvexHullShape>(*hull);
    optimized->optimizeConvexHull();
    if (optimized->getNumPoints() >= 1) hull = std::move(optimized);
    // The cached bounds include the margin, so they are recalculated after it is set.
    hull->setMargin(HullMargin);
    hull->recalcLocalAabb();
    btVector3 min, max;
    hull->getAabb(btTransform::getIdentity(), min, max);
    data.Volume = BoxVolume(min, max);
    data.Shape = std::move(hull);
}

void BuildTerrain(const TerrainCollider& terrain, ShapeData& data) {
    const int resolution = terrain.Resolution();
    // With fewer than 2 samples a side there is no cell, and the step below would divide by zero.
    if (resolution < 2 || terrain.Heights().size() != static_cast<std::size_t>(resolution * resolution)) return;
    // Bullet reads the heights in place, so `data` holds its own copy, independent of later
    // changes in the collider.
    data.Heights = terrain.Heights();
    const auto [low, high] = std::minmax_element(data.Heights.begin(), data.Heights.end());
    const float minHeight = *low;
    // Bullet needs some thickness to place a flat field.
    const float maxHeight = std::max(*high, minHeight + 1e-3f);
    auto shape = std::make_unique<btHeightfieldTerrainShape>(resolution, resolution, data.Heights.data(), minHeight,
                                                             maxHeight, 1, false);
    const Vector3 size = glm::max(glm::abs(terrain.Size()), Vector3(MinimumExtent));
    // n samples span n - 1 cells: 100 m with 5 samples gives 25 m steps.
    const float stepX = size.x / static_cast<float>(resolution - 1);
    const float stepZ = size.z / static_cast<float>(resolution - 1);
    // Heights stay unscaled. With the offset below, the field starts at the object's origin: 100 x
    // 100 m with heights 0 to 20 is shifted by (50,10,50), so a height of 0 sits at the origin's
    // level.
    shape->setLocalScaling(btVector3(stepX, 1.f, stepZ));
    // Bullet centres the field on its bounding box.
    data.Offset = btTransform(btQuaternion::getIdentity(),
                              btVector3(size.x * 0.5f, (minHeight + maxHeight) * 0.5f, size.z * 0.5f));
    data.IgnoreRotation = true;
    data.Volume = size.x * size.z * std::max(maxHeight - minHeight, MinimumExtent);
    data.Shape = std::move(shape);
}

} // namespace

// The casts are unchecked, so a collider's Kind must match its class. Callers must expect a null
// Shape.
ShapeData BuildShape(const Collider& collider, bool onBody, const Vector3& scale) {
    ShapeData data;
    switch (collider.Kind()) {
    case Collider::ShapeKind::Box: BuildBox(static_cast<const BoxCollider&>(collider), scale, data); break;
    case Collider::ShapeKind::Sphere: BuildSphere(static_cast<const SphereCollider&>(collider), scale, data); break;
    case Collider::ShapeKind::Capsule: BuildCapsule(static_cast<const CapsuleCollider&>(collider), scale, data); break;
    case Collider::ShapeKind::Mesh: BuildMesh(static_cast<const MeshCollider&>(collider), onBody, scale, data); break;
    case Collider::ShapeKind::Terrain: BuildTerrain(static_cast<const TerrainCollider&>(collider), data); break;
    case Collider::ShapeKind::Character: BuildCharacter(static_cast<const CharacterController&>(collider), data); break;
    }
    return data;
}

// Every check comes before the first write, so a false return leaves `data` as it was.
bool RefitShape(ShapeData& data, const Mesh& mesh, const Vector3& scale) {
    if (!data.TriangleMesh || data.Vertices.size() != mesh.Vertices.size() * 3) return false;
    const std::size_t count = mesh.Triangles.size() - mesh.Triangles.size() % 3;
    if (count != data.Indices.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // The tree's leaves refer to triangles by position, so the order must match too. A mesh
        // whose out-of-range indices were replaced by 0 also fails here and is rebuilt.
        if (static_cast<std::uint32_t>(data.Indices[i]) != mesh.Triangles[i]) return false;
    }
    // Starts inside out so that the first vertex sets both corners.
    btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 max(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
        const Vector3 v = mesh.Vertices[i] * scale;
        data.Vertices[3 * i] = v.x;
        data.Vertices[3 * i + 1] = v.y;
        data.Vertices[3 * i + 2] = v.z;
        min.setMin(ToBullet(v));
        max.setMax(ToBullet(v));
    }
    auto* shape = static_cast<btBvhTriangleMeshShape*>(data.Shape.get());
    // Widens the bounds by 1 cm on each side, so a flat mesh still spans 2 cm.
    const btVector3 margin(0.01f, 0.01f, 0.01f);
    shape->refitTree(min - margin, max + margin);
    shape->recalcLocalAabb();
    // Marks the shape as up to date. Volume keeps its value from the build.
    data.SourceVersion = mesh.Version();
    return true;
}

} // namespace engine
