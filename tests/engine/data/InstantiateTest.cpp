/*
 * Clones prefabs, live objects and the owners of single components, then compares each clone with
 * its original. The shared subject is the Crate prefab, whose root carries a Probe and a Marker
 * and has children that include Lid, with Handle below it, and Side. Field values are copied,
 * references inside the subtree must lead to the clone's own parts, and references to assets or
 * outside objects must stay as they were. The fixture starts each test without loaded assets.
 */
#include "engine/data/Instantiate.h"

#include <gtest/gtest.h>

#include "engine/data/SceneSerializer.h"
#include "tests/engine/data/DataFixture.h"

namespace {

using datatest::Marker;
using datatest::Probe;

class InstantiateTest : public datatest::DataFixture {
protected:
    engine::Prefab* Crate() { return engine::Resources::Load<engine::Prefab>("prefabs/Crate"); }
};

TEST_F(InstantiateTest, ClonesFieldsChildrenAndPose) {
    engine::SceneObject* clone = engine::Instantiate(Crate());
    ASSERT_NE(clone, nullptr);
    // With no parent given, the clone goes into the current scene.
    EXPECT_EQ(&clone->GetScene(), &CurrentScene());
    EXPECT_EQ(clone->Name, "Crate");
    EXPECT_EQ(clone->Tag, "Prop");
    EXPECT_EQ(clone->Layer(), 8);
    EXPECT_EQ(clone->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(clone->GetTransform().LocalRotation(), Crate()->Root()->GetTransform().LocalRotation());
    auto* probe = clone->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->Mass, 25.f);
    EXPECT_EQ(probe->Label, "crate");
    EXPECT_FLOAT_EQ(probe->Config.Speed, 7.f);
    EXPECT_EQ(clone->GetComponent<Marker>()->Id, 1);
    ASSERT_EQ(clone->GetTransform().ChildCount(), 3);
    engine::Transform* handle = clone->GetTransform().Find("Lid/Handle");
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->GetObject().ActiveSelf());
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(InstantiateTest, InternalReferencesPointIntoTheCloneExternalOnesStay) {
    engine::SceneObject* clone = engine::Instantiate(Crate());
    auto* probe = clone->GetComponent<Probe>();
    engine::SceneObject& lid = clone->GetTransform().Find("Lid")->GetObject();
    EXPECT_EQ(probe->Target.Get(), &lid);
    // Peer refers to a component, so it must be the Probe on the clone's own Lid, not merely one
    // of the same type.
    EXPECT_EQ(probe->Peer.Get(), lid.GetComponent<Probe>());
    EXPECT_EQ(probe->Anchor.Get(), clone->GetTransform().Find("Lid/Handle"));
    EXPECT_EQ(probe->Config.Targets[0].Get(), &lid);
    EXPECT_EQ(lid.GetComponent<Probe>()->Peer.Get(), probe); // a child pointing back at the root
    // Assets are shared, not copied.
    EXPECT_EQ(probe->Settings.Get(), Crate()->Root()->GetComponent<Probe>()->Settings.Get());

    // A live object referring outside its own subtree keeps that reference in the clone.
    engine::SceneObject& outsider = CurrentScene().CreateObject("Outsider");
    engine::SceneObject& live = CurrentScene().CreateObject("Live");
    live.AddComponent<Probe>().Target = &outsider;
    engine::SceneObject* copy = engine::Instantiate(&live);
    EXPECT_EQ(copy->GetComponent<Probe>()->Target.Get(), &outsider);
}

TEST_F(InstantiateTest, CloneRunsCreateHooksAndTheTemplateNever) {
    engine::SceneObject* clone = engine::Instantiate(Crate());
    // Created is not a reflected field, so the 1 comes from the clone's own hook and not from a
    // copied count.
    EXPECT_EQ(clone->GetComponent<Probe>()->Created, 1);
    EXPECT_EQ(Crate()->Root()->GetComponent<Probe>()->Created, 0);
    // Children inactive in the template stay inactive, and their hooks wait.
    const int hidden = clone->GetTransform().Find("Lid/Handle")->GetObject().AddComponent<Probe>().Created;
    EXPECT_EQ(hidden, 0);
}

TEST_F(InstantiateTest, ComponentOfATemplateGivesItsCloneAndParentIsKept) {
    engine::SceneObject& holder = CurrentScene().CreateObject("Holder");
    // The crate's root has the local position (1, 2, 3), so under a holder at x = 10 its world
    // position is (11, 2, 3).
    holder.GetTransform().SetPosition({10, 0, 0});
    const Probe* templateProbe = Crate()->Root()->GetComponent<Probe>();
    // Given a component, the call clones the object that owns it and returns the matching
    // component of the clone.
    Probe* cloned = engine::InstantiateComponent(templateProbe, &holder.GetTransform());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, templateProbe);
    EXPECT_EQ(cloned->GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(cloned->GetTransform().Position(), glm::vec3(11, 2, 3)); // local pose kept under the parent
}

TEST_F(InstantiateTest, CloningALiveObjectKeepsItsCurrentState) {
    engine::SceneObject* first = engine::Instantiate(Crate());
    // One change each to a field, an enabled flag and an active flag, made on the live clone
    // alone. The prefab's Mass is 25, so a second clone with 99 must come from the live object.
    first->GetComponent<Probe>()->Mass = 99;
    first->GetComponent<Marker>()->SetEnabled(false);
    first->GetTransform().Find("Side")->GetObject().SetActive(false);
    engine::SceneObject* second = engine::Instantiate(first);
    EXPECT_FLOAT_EQ(second->GetComponent<Probe>()->Mass, 99.f);
    EXPECT_FALSE(second->GetComponent<Marker>()->Enabled());
    EXPECT_FALSE(second->GetTransform().Find("Side")->GetObject().ActiveSelf());
    // The first clone's Lid is still alive, so a reference copied unchanged would also be valid;
    // it must lead to the second clone's own Lid.
    EXPECT_EQ(second->GetComponent<Probe>()->Target.Get(), &second->GetTransform().Find("Lid")->GetObject());
}

TEST_F(InstantiateTest, AnAssetUnloadedAfterTheFirstCloneReadsNullInLaterClones) {
    // Clones of a prefab's root come from the tree the prefab saved at its first clone; an
    // asset that tree refers to may go away meanwhile.
    const auto* first = engine::Instantiate(Crate())->GetComponent<Probe>();
    ASSERT_NE(first->Settings.Get(), nullptr);
    // Only the asset is unloaded and the prefab stays, so the next clone still comes from the
    // saved tree. The rest of that clone, its Mass and inner references, must not suffer from the
    // lost asset.
    engine::Resources::Unload(*first->Settings.Get());
    const auto* second = engine::Instantiate(Crate())->GetComponent<Probe>();
    EXPECT_EQ(second->Settings.Get(), nullptr);
    EXPECT_FLOAT_EQ(second->Mass, 25.f);
    EXPECT_EQ(second->Target.Get(), &second->GetTransform().Find("Lid")->GetObject());
}

TEST_F(InstantiateTest, MissingOriginalIsAnErrorLine) {
    // A bare nullptr would fit both the object and the prefab overload, so the casts choose one
    // each. Each call must log its own error.
    EXPECT_EQ(engine::Instantiate(static_cast<const engine::SceneObject*>(nullptr)), nullptr);
    EXPECT_EQ(engine::Instantiate(static_cast<const engine::Prefab*>(nullptr)), nullptr);
    EXPECT_EQ(Logged.Errors(), 2);
}

TEST_F(InstantiateTest, RepeatedCloneAndDestroyLeavesNothingBehind) {
    // The count must return to this figure, which need not be zero. The prefab is first loaded
    // inside the loop, so a template counted among the scene's objects would show up as well.
    const std::size_t before = CurrentScene().ObjectCount();
    for (int i = 0; i < 50; ++i) {
        engine::SceneObject* clone = engine::Instantiate(Crate());
        CurrentScene().Destroy(*clone);
        // A frame runs after each destroy, so removal that waits for the frame is done before the
        // objects are counted.
        Frames(1);
    }
    EXPECT_EQ(CurrentScene().ObjectCount(), before);
}

} // namespace
