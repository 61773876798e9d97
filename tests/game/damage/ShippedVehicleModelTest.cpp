#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Wheel.h"
#include "game/damage/VehicleDamageController.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

// A shipped vehicle's model: the car's meshes imported from a model, the truck's made at
// build time. They load, keep the dent step's vertex budget, and the visible wheels stand
// where the wheel colliders touch the ground.
struct VehicleModelCase {
    const char* Prefab;
    std::vector<std::string> Wheels;
    int MinMeshes;    // mesh filters below the root
    std::size_t MinPanels; // dentable meshes
};

std::ostream& operator<<(std::ostream& out, const VehicleModelCase& c) { return out << c.Prefab; }

class ShippedVehicleModelTest : public gametest::DrivingFixture,
                                public ::testing::WithParamInterface<VehicleModelCase> {
protected:
    game::CarController& Parked() {
        Runway(100.f);
        game::CarController& car = Spawn(GetParam().Prefab, Vector3(0, 0.05f, 0));
        Run(1.5f);
        return car;
    }
};

TEST_P(ShippedVehicleModelTest, EveryMeshLoadsAndEachDentablePanelKeepsTheBudget) {
    game::CarController& car = Parked();
    int filters = 0;
    for (engine::MeshFilter* filter : car.GetObject().GetComponentsInChildren<engine::MeshFilter>()) {
        ASSERT_NE(filter->CurrentMesh(), nullptr) << filter->GetObject().Name;
        EXPECT_FALSE(filter->CurrentMesh()->Triangles.empty()) << filter->GetObject().Name;
        EXPECT_EQ(filter->CurrentMesh()->Normals.size(), filter->CurrentMesh()->Vertices.size())
            << filter->GetObject().Name;
        ++filters;
    }
    EXPECT_GE(filters, GetParam().MinMeshes);
    const auto& meshes = car.GetComponent<game::VehicleDamageController>()->DamageableMeshes;
    ASSERT_GE(meshes.size(), GetParam().MinPanels) << "body panels, hood, two doors, two bumpers at least";
    for (const game::DamageMeshData& mesh : meshes) EXPECT_LE(mesh.Verts.size(), 3000u);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_P(ShippedVehicleModelTest, EachTyreIsTheWheelsSizeAndStandsOnItsContactPoint) {
    game::CarController& car = Parked();
    for (const std::string& name : GetParam().Wheels) {
        SCOPED_TRACE(name);
        auto* wheel = car.GetTransform().Find(name)->GetObject().GetComponent<game::Wheel>();
        ASSERT_NE(wheel, nullptr);
        engine::Transform* tyre = wheel->WheelView->Find("Tyre");
        ASSERT_NE(tyre, nullptr);
        const engine::Mesh* mesh = tyre->GetObject().GetComponent<engine::MeshFilter>()->CurrentMesh();
        ASSERT_NE(mesh, nullptr);
        const engine::Bounds& bounds = mesh->Bounds();
        EXPECT_NEAR((bounds.Max.y - bounds.Min.y) * 0.5f, wheel->Radius(), 0.01f);
        EXPECT_NEAR((bounds.Max.z - bounds.Min.z) * 0.5f, wheel->Radius(), 0.01f);
        engine::WheelHit hit;
        ASSERT_TRUE(wheel->WheelCollider->GetGroundHit(hit));
        // Where the wheel shows its view (the view follows this pose only while someone sees it).
        Vector3 centre;
        engine::Quaternion turn;
        wheel->WheelCollider->GetWorldPose(centre, turn);
        const Vector3 offset = tyre->LocalPosition();
        float lowest = INFINITY;
        for (const Vector3& vertex : mesh->Vertices) lowest = std::min(lowest, (centre + turn * (offset + vertex)).y);
        EXPECT_NEAR(lowest, hit.Point.y, 0.02f);
        // Beside the collider, a little outboard, never inboard of it.
        const float outboard = car.GetTransform().InverseTransformPoint(tyre->TransformPoint(bounds.Center())).x -
                               car.GetTransform().InverseTransformPoint(wheel->GetTransform().Position()).x;
        EXPECT_GE(outboard * std::copysign(1.f, wheel->GetTransform().LocalPosition().x), 0.f);
        EXPECT_LE(std::fabs(outboard), 0.06f);
    }
}

// The truck's four rear wheels show twin tyres: the outer stands on the wheel collider as a
// single would, the inner beside it, inboard across a narrow gap, on the same ground; the
// steered front wheels keep single tyres.
class TruckTwinTyresTest : public gametest::DrivingFixture {};

TEST_F(TruckTwinTyresTest, EachRearWheelShowsAnInnerTyreBesideItsOuterOnTheSameGround) {
    Runway(100.f);
    game::CarController& car = Spawn("prefabs/Truck", Vector3(0, 0.05f, 0));
    Run(1.5f);
    // Where the wheel shows its view (the view follows this pose only while someone sees it),
    // a tyre's point in the world.
    struct Pose {
        Vector3 Centre;
        engine::Quaternion Turn;
        Vector3 At(const engine::Transform& tyre, const Vector3& vertex) const {
            return Centre + Turn * (tyre.LocalPosition() + vertex);
        }
    };
    const auto lowest = [](const Pose& pose, const engine::Transform& tyre) {
        const engine::Mesh* mesh = tyre.GetObject().GetComponent<engine::MeshFilter>()->CurrentMesh();
        float y = INFINITY;
        for (const Vector3& vertex : mesh->Vertices) y = std::min(y, pose.At(tyre, vertex).y);
        return y;
    };
    // The tyre's extent across the truck, in the truck's frame.
    const auto across = [&car](const Pose& pose, const engine::Transform& tyre) {
        const engine::Bounds& bounds = tyre.GetObject().GetComponent<engine::MeshFilter>()->CurrentMesh()->Bounds();
        const float a = car.GetTransform().InverseTransformPoint(pose.At(tyre, {bounds.Min.x, 0, 0})).x;
        const float b = car.GetTransform().InverseTransformPoint(pose.At(tyre, {bounds.Max.x, 0, 0})).x;
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    for (const char* name : {"Wheel ML", "Wheel MR", "Wheel RL", "Wheel RR"}) {
        SCOPED_TRACE(name);
        auto* wheel = car.GetTransform().Find(name)->GetObject().GetComponent<game::Wheel>();
        ASSERT_NE(wheel, nullptr);
        const engine::Transform* outer = wheel->WheelView->Find("Tyre");
        const engine::Transform* inner = wheel->WheelView->Find("Tyre Inner");
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(wheel->WheelView->Find("Rim Inner"), nullptr);
        engine::WheelHit hit;
        ASSERT_TRUE(wheel->WheelCollider->GetGroundHit(hit));
        Pose pose;
        wheel->WheelCollider->GetWorldPose(pose.Centre, pose.Turn);
        EXPECT_NEAR(lowest(pose, *inner), hit.Point.y, 0.02f);
        EXPECT_NEAR(lowest(pose, *inner), lowest(pose, *outer), 0.005f);
        const float side = std::copysign(1.f, wheel->GetTransform().LocalPosition().x);
        const auto [outerMin, outerMax] = across(pose, *outer);
        const auto [innerMin, innerMax] = across(pose, *inner);
        // The gap between the pair, from the inner's outboard face to the outer's inboard one.
        const float gap = side > 0.f ? outerMin - innerMax : innerMin - outerMax;
        EXPECT_GE(gap, 0.f);
        EXPECT_LE(gap, 0.06f);
        // The pair stays clear of the frame rails (0.51 m out) and within the body's side (1.2 m).
        EXPECT_GT(std::min(std::fabs(innerMin), std::fabs(innerMax)), 0.51f);
        EXPECT_LE(std::max(std::fabs(outerMin), std::fabs(outerMax)), 1.22f);
    }
    for (const char* name : {"Wheel FL", "Wheel FR"}) {
        auto* wheel = car.GetTransform().Find(name)->GetObject().GetComponent<game::Wheel>();
        EXPECT_EQ(wheel->WheelView->Find("Tyre Inner"), nullptr) << name;
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// Each material slot draws a part of the mesh made for it: a renderer with more materials
// than its mesh has sub-meshes would paint the last part twice over.
TEST_P(ShippedVehicleModelTest, EveryRendererHasOneSubMeshPerMaterial) {
    game::CarController& car = Parked();
    for (engine::MeshRenderer* renderer : car.GetObject().GetComponentsInChildren<engine::MeshRenderer>()) {
        auto* filter = renderer->GetObject().GetComponent<engine::MeshFilter>();
        if (filter == nullptr || filter->CurrentMesh() == nullptr) continue;
        EXPECT_EQ(static_cast<int>(renderer->SharedMaterials.size()), filter->CurrentMesh()->SubMeshCount())
            << renderer->GetObject().Name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, ShippedVehicleModelTest,
    ::testing::Values(VehicleModelCase{"prefabs/Car", {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}, 31, 8},
                      VehicleModelCase{"prefabs/Truck",
                                       {"Wheel FL", "Wheel FR", "Wheel ML", "Wheel MR", "Wheel RL", "Wheel RR"},
                                       31, 8}),
    [](const ::testing::TestParamInfo<VehicleModelCase>& info) {
        return std::string(info.param.Prefab).substr(std::string("prefabs/").size());
    });

// A made panel faces outwards and fills about the box its collider stands for: the volume its
// triangles enclose (positive when they face out) within 15 % of the box's.
struct PanelVolumeCase {
    const char* Prefab;
    const char* Panel; // path from the root
    Vector3 Box;
};

std::ostream& operator<<(std::ostream& out, const PanelVolumeCase& c) { return out << c.Panel; }

class MadePanelVolumeTest : public gametest::DrivingFixture, public ::testing::WithParamInterface<PanelVolumeCase> {};

TEST_P(MadePanelVolumeTest, ThePanelFacesOutAndFillsItsBox) {
    Runway(100.f);
    game::CarController& car = Spawn(GetParam().Prefab, Vector3(0, 0.05f, 0));
    engine::Transform* panel = car.GetTransform().Find(GetParam().Panel);
    ASSERT_NE(panel, nullptr);
    const engine::Mesh* mesh = panel->GetObject().GetComponent<engine::MeshFilter>()->CurrentMesh();
    ASSERT_NE(mesh, nullptr);
    const Vector3 centre = mesh->Bounds().Center();
    double volume = 0.0;
    for (std::size_t i = 0; i + 2 < mesh->Triangles.size(); i += 3) {
        const Vector3 a = mesh->Vertices[mesh->Triangles[i]] - centre;
        const Vector3 b = mesh->Vertices[mesh->Triangles[i + 1]] - centre;
        const Vector3 c = mesh->Vertices[mesh->Triangles[i + 2]] - centre;
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    const double box = GetParam().Box.x * GetParam().Box.y * GetParam().Box.z;
    EXPECT_NEAR(volume, box, 0.15 * box);
}

INSTANTIATE_TEST_SUITE_P(Truck, MadePanelVolumeTest,
                         ::testing::Values(PanelVolumeCase{"prefabs/Truck", "Cab", Vector3(2.3f, 1.5f, 1.9f)},
                                           PanelVolumeCase{"prefabs/Truck", "Bed", Vector3(2.4f, 1.3f, 4.6f)},
                                           PanelVolumeCase{"prefabs/Truck", "Hood/Hood Panel", Vector3(2.2f, 0.5f, 0.45f)},
                                           PanelVolumeCase{"prefabs/Truck", "Bumper Rear/Bumper Rear Panel",
                                                           Vector3(2.4f, 0.3f, 0.15f)}),
                         [](const ::testing::TestParamInfo<PanelVolumeCase>& info) {
                             std::string name = info.param.Panel;
                             name = name.substr(name.rfind('/') + 1);
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
