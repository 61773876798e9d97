/*
 * Checks how scene and prefab JSON becomes live objects and how those are saved again. The tests
 * begin with plain scenes, go on to prefab templates and variants, and then to instances placed in
 * scenes and nested within each other. Each stage looks at the same things: field values, which
 * object a reference ends at, and the exact errors for faulty input. Loading builds the objects
 * first, then resolves references and runs the creation hooks once. The last table pairs faulty
 * scenes with their one error and the objects that must still be there.
 */
#include "engine/data/SceneSerializer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "tests/engine/data/DataFixture.h"

namespace {

using datatest::Marker;
using datatest::Probe;
using engine::LogLevel;

class SceneSerializerTest : public datatest::DataFixture {};

TEST_F(SceneSerializerTest, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Yard"));
    EXPECT_EQ(Logged.Errors(), 0);
    engine::SceneObject* crate = CurrentScene().Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetTransform().Position(), glm::vec3(0, 0, 5));
    auto* probe = crate->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // The creation hook has run exactly once by the time loading returns.
    EXPECT_EQ(probe->Created, 1);
    EXPECT_TRUE(std::isinf(probe->Mass));
    EXPECT_EQ(probe->Kind, datatest::Mode::Drift);
    // Bits 0 and 8 are set: 1 + 256 = 257.
    EXPECT_EQ(probe->Mask.Bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(probe->Values, (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(probe->Curve.Evaluate(0.5f), 0.5f);
    // The path in the file has become a link to the object in this scene.
    EXPECT_EQ(probe->Target.Get(), CurrentScene().Find("Ground"));
    // An asset reference to a prefab names its template root, which never runs hooks.
    ASSERT_NE(probe->Template.Get(), nullptr);
    EXPECT_EQ(probe->Template->Name, "Crate");
    EXPECT_EQ(probe->Template->GetComponent<Probe>()->Created, 0);
    EXPECT_EQ(CurrentScene().FindWithTag("Respawn"), CurrentScene().Find("Crate/Spot"));
}

TEST_F(SceneSerializerTest, EveryBadValueGivesOneLineAndTheRestLoads) {
    // Faulty values do not make the load fail; they show up only in the log.
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Faulty"));
    // Lines come in reading order, an object's components before its children. The Target line is
    // last although it belongs to component 1, because a reference can be judged only after the
    // objects have been built.
    const std::vector<std::string> expected = {
        "scenes/Faulty: /objects/1/components/0/type: unknown component type 'NoSuchThing'",
        // Fields are read in key order.
        "scenes/Faulty: /objects/1/components/1/Byte: 300 is outside 0..255",
        "scenes/Faulty: /objects/1/components/1/Count: expected a whole number, got a number",
        "scenes/Faulty: /objects/1/components/1/Kind: unknown value 'Sideways' (expected one of: Idle, Drive, Drift)",
        "scenes/Faulty: /objects/1/components/1/Mass: expected a number, got a string",
        "scenes/Faulty: /objects/1/components/1/Offset: expected a list of 3 numbers, got 2 values",
        "scenes/Faulty: /objects/1/components/1/Settings: cannot load 'settings/Missing': file not found in the "
        "content folders",
        "scenes/Faulty: /objects/1/components/1/Template: cannot load '../outside': content paths must be relative "
        "and stay inside the content folder",
        "scenes/Faulty: /objects/1/components/1/Wobble: unknown field 'Wobble' of Probe",
        "scenes/Faulty: /objects/1/children/0: expected an object node, got a string",
        "scenes/Faulty: /objects/1/children/1/layer: a layer must be within 0..31",
        "scenes/Faulty: /objects/1/components/1/Target: '#Nowhere' does not resolve",
    };
    const std::vector<std::string> errors = Logged.Messages(LogLevel::Error);
    EXPECT_EQ(errors, expected);

    auto* good = CurrentScene().Find("Good")->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(good->Mass, 5.f);
    auto* bad = CurrentScene().Find("Bad")->GetComponent<Probe>();
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(bad->Mass, 10.f); // the declared default
    EXPECT_EQ(bad->Label, "kept");    // sound fields of a faulty component still load
    EXPECT_EQ(bad->Peer.Get(), good);  // an object path fills a component field with its first match
    // A child still loads although its list also holds faulty entries.
    EXPECT_NE(CurrentScene().Find("Bad/Child"), nullptr);
}

TEST_F(SceneSerializerTest, SaveAndLoadGiveTheSameScene) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Yard"));
    const engine::Json first = engine::SceneSerializer::SaveScene(CurrentScene());
    // Empties the scene, so that what is compared below comes from the saved document alone.
    CurrentScene().UnloadContent();
    // Heads the error lines, as there is no file path to name here.
    engine::LoadContext context("saved");
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), first, context));
    // Comparing two saves covers every saved field, but a fault in saving could look the same both
    // times. The reference is therefore also checked on the live objects below.
    EXPECT_EQ(engine::SceneSerializer::SaveScene(CurrentScene()), first);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(CurrentScene().Find("Crate")->GetComponent<Probe>()->Target.Get(), CurrentScene().Find("Ground"));
}

TEST_F(SceneSerializerTest, SingletonPriorityHoldsAcrossTheWholeFile) {
    // Creation order across roots: the loader awakens all roots together.
    struct Order {
        // A local class cannot have a static data member, so the shared log sits inside a static
        // function. Both component types can reach it without a capture or a global.
        static std::vector<std::string>& Log() {
            static std::vector<std::string> log;
            return log;
        }
    };
    struct Early : engine::Component {
        // Lower values are created first. Late keeps the inherited priority, which comes after -1.
        int CreationPriority() const override { return -1; }
        void OnCreate() override { Order::Log().push_back("early"); }
    };
    struct Late : engine::Component {
        void OnCreate() override { Order::Log().push_back("late"); }
    };
    // Must come before the load, which looks up component types by these names.
    engine::TypeRegistry::RegisterComponent<Early>("OrderEarly");
    engine::TypeRegistry::RegisterComponent<Late>("OrderLate");
    // The log outlives the test body, so a repeated run in the same process would otherwise start
    // with old entries.
    Order::Log().clear();
    // The late component stands first in the file. Creating each root as it is read would give
    // late, early; the expected order needs both roots to be built before any hook runs.
    const auto document = engine::Json::parse(R"({"objects": [
        {"name": "First", "components": [{"type": "OrderLate"}]},
        {"name": "Second", "components": [{"type": "OrderEarly"}]}]})");
    engine::LoadContext context("order");
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), document, context));
    EXPECT_EQ(Order::Log(), (std::vector<std::string>{"early", "late"}));
}

class PrefabTest : public datatest::DataFixture {};

TEST_F(PrefabTest, TemplateHoldsFieldsAndInternalReferences) {
    auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Crate");
    ASSERT_NE(prefab, nullptr);
    engine::SceneObject* root = prefab->Root();
    EXPECT_EQ(root->Tag, "Prop");
    EXPECT_EQ(root->Layer(), 8);
    auto* probe = root->GetComponent<Probe>();
    // The kind of field decides what a path yields: Target takes the object, Anchor its transform
    // and Peer a component on it.
    EXPECT_EQ(probe->Target.Get(), &root->GetTransform().Find("Lid")->GetObject());
    EXPECT_EQ(probe->Anchor.Get(), root->GetTransform().Find("Lid/Handle"));
    EXPECT_EQ(probe->Peer.Get(), root->GetTransform().Find("Lid")->GetObject().GetComponent<Probe>());
    ASSERT_EQ(probe->Config.Targets.size(), 2u);
    // References are also resolved inside a list that is itself part of a nested record.
    EXPECT_EQ(probe->Config.Targets[1].Get(), &root->GetTransform().Find("Lid/Handle")->GetObject());
    EXPECT_FLOAT_EQ(probe->Settings->Value, 4.5f);
    // The second "Side" is addressed by its index among same-named siblings.
    EXPECT_EQ(root->GetTransform().GetChild(2)->GetObject().GetComponent<Marker>()->Id, 2);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PrefabTest, VariantOverridesRemovesAndAdds) {
    auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/HeavyCrate");
    ASSERT_NE(prefab, nullptr);
    engine::SceneObject* root = prefab->Root();
    EXPECT_EQ(root->Name, "HeavyCrate");
    EXPECT_EQ(root->Tag, "Prop"); // inherited
    auto* probe = root->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(probe->Mass, 80.f);
    EXPECT_EQ(probe->Label, "crate");           // untouched fields stay
    EXPECT_FLOAT_EQ(probe->Config.Speed, 1.f);   // nested records merge
    EXPECT_EQ(probe->Config.Targets.size(), 2u); // ... key by key
    // The base has this component; the variant's file takes it away.
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    std::vector<std::string> children;
    for (const auto* child : root->GetTransform().Children()) children.push_back(child->GetObject().Name);
    // The base holds Lid, Side and Side. The variant removes one Side and its new Wheel goes to
    // the end, so inherited children keep their order.
    EXPECT_EQ(children, (std::vector<std::string>{"Lid", "Side", "Wheel"}));
    EXPECT_EQ(root->GetTransform().GetChild(1)->GetObject().GetComponent<Marker>()->Id, 2); // the first Side went
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PrefabTest, MalformedRemoveMarkersAreReportedNotThrown) {
    // Two markers that must not remove anything. "yes" is no boolean, so it is reported as an
    // unknown key; false is accepted without a line.
    const auto variant = engine::Json::parse(R"({"type": "Prefab", "base": "prefabs/Crate",
        "root": {"children": [{"name": "Lid", "remove": "yes"}, {"name": "Side", "remove": false}]}})");
    engine::LoadContext context("prefabs/Odd");
    // Merges the base with the variant. Build takes the merged document, so this must come first,
    // and sharing the context puts the errors of both steps under one name.
    const auto resolved = engine::SceneSerializer::ResolvePrefabJson("prefabs/Odd", variant, context);
    ASSERT_TRUE(resolved.has_value());
    engine::Prefab prefab;
    ASSERT_TRUE(prefab.Build(*resolved, context));
    // Lid and both Sides are still there.
    EXPECT_EQ(prefab.Root()->GetTransform().ChildCount(), 3); // nothing removed
    EXPECT_EQ(Logged.Count(LogLevel::Error, "prefabs/Odd: /root/children/0/remove: unknown key 'remove' of an object"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
}

TEST_F(PrefabTest, BaseLoopIsAnErrorNotAHang) {
    // A loop of bases never reaches a root, so there is nothing to build and the result is null.
    // Prefabs that contain themselves as instances are different: those still load, without the
    // repeated part.
    EXPECT_EQ(engine::Resources::Load<engine::Prefab>("prefabs/LoopA"), nullptr);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "base chain loops"), 1);
}

} // namespace

namespace {

class PrefabInstanceTest : public datatest::DataFixture {
protected:
    // Takes scene objects separated by commas, without the enclosing brackets. The name passed on
    // is the one that heads the expected errors.
    void Load(const std::string& objects) { LoadObjects(objects, "scenes/Yard"); }
};

TEST_F(PrefabInstanceTest, SceneNodesPlaceInstancesWithOverridesAndReferencesIntoThem) {
    // The name given on the node replaces the root's own, and the Watcher's reference has to use
    // that new name to reach the lid.
    Load(R"({"prefab": "prefabs/Crate", "name": "Left Crate", "position": [4, 0, 2],
             "components": [{"type": "Probe", "Mass": 12}]},
            {"name": "Watcher", "components": [{"type": "Probe", "Target": "#Left Crate/Lid"}]})");
    engine::SceneObject* crate = CurrentScene().Find("Left Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetTransform().Position(), engine::Vector3(4, 0, 2));
    auto* probe = crate->GetComponent<Probe>();
    // The node's Probe entry changes the Probe that the prefab brings instead of adding a second
    // one, so the new Mass and the old Label sit on one component.
    EXPECT_FLOAT_EQ(probe->Mass, 12.f);
    EXPECT_EQ(probe->Label, "crate"); // the prefab's own value stays
    // The prefab's references land inside this instance, the scene's reach into it.
    EXPECT_EQ(probe->Target.Get(), &crate->GetTransform().Find("Lid")->GetObject());
    EXPECT_EQ(CurrentScene().Find("Watcher")->GetComponent<Probe>()->Target.Get(), probe->Target.Get());
    // Overrides are in place without waking the object a second time.
    EXPECT_EQ(probe->Created, 1);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PrefabInstanceTest, AMissingPrefabIsOneErrorAndTheRestLoads) {
    // A path without a file, a value that is no path, and a sound object. The two faults have
    // different wording and each is charged to its own index.
    Load(R"({"prefab": "prefabs/Nowhere"}, {"prefab": 7}, {"name": "Kept"})");
    EXPECT_NE(CurrentScene().Find("Kept"), nullptr);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "scenes/Yard: /objects/0/prefab: cannot load prefab 'prefabs/Nowhere': "
                                                    "file not found in the content folders"), 1);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "scenes/Yard: /objects/1/prefab: expected the content path of a prefab"), 1);
    // Neither fault causes any further lines.
    EXPECT_EQ(Logged.Errors(), 2);
}

} // namespace

namespace {

// The tree under `root` as saved (every field, references as paths from `root`).
engine::Json Tree(const engine::SceneObject& root) {
    // References are written relative to `root`, so trees in different places of a scene compare
    // equal when they have the same shape and values. Absolute paths would differ by the root's
    // name alone.
    engine::SaveContext save;
    save.Roots = {&root};
    save.PathsFromRoot = true;
    return engine::SceneSerializer::SaveObject(root, save);
}

class NestedInstanceTest : public datatest::DataFixture {
protected:
    // The object must exist; a miss reports the path that was asked for.
    engine::SceneObject& At(const std::string& path) {
        engine::SceneObject* object = CurrentScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // For objects that carry a Probe, as the component is dereferenced at once.
    Probe& ProbeAt(const std::string& path) { return *At(path).GetComponent<Probe>(); }
};

// scenes/Nest places prefabs/nest/Cart, which holds two Wheel instances, each Wheel a Tyre
// instance under its View.
TEST_F(NestedInstanceTest, ThreeLevelsTakeOverridesAtEachLevelAndReferencesResolveWhereTheyWereWritten) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Nest"));
    // Only the loops the scene also holds are refused, each with its line.
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "contains itself"), 2);
    Probe& tyreFL = ProbeAt("Cart/Wheel FL/View/Tyre");
    Probe& tyreFR = ProbeAt("Cart/Wheel FR/View/Tyre");
    // Overrides: the wheel's on the tyre, the cart's on the front-left tyre, the scene's on it too.
    EXPECT_FLOAT_EQ(tyreFL.Mass, 2.f);
    // Both tyres come from one prefab file, so whatever differs between them was written further
    // out: Count is 5 here and 2 on the right, and the Flag is set on this one alone. Mass and
    // Label are the same on both.
    EXPECT_EQ(tyreFL.Count, 5);
    EXPECT_TRUE(tyreFL.Flag);
    EXPECT_EQ(tyreFL.Label, "tyre");
    EXPECT_FLOAT_EQ(tyreFR.Mass, 2.f);
    EXPECT_EQ(tyreFR.Count, 2);
    EXPECT_FALSE(tyreFR.Flag);
    EXPECT_EQ(At("Cart/Wheel FL/View/Tyre").GetTransform().LocalScale(), glm::vec3(0.3f, 0.7f, 0.7f));
    EXPECT_EQ(At("Cart/Wheel FR").GetTransform().LocalPosition(), glm::vec3(1, 0, 1));
    EXPECT_EQ(At("Cart").GetTransform().Position(), glm::vec3(0, 0, 5));
    // A removal in the cart's file reaches into the second level.
    EXPECT_NE(CurrentScene().Find("Cart/Wheel FL/View/Tyre/Valve"), nullptr);
    // The removal names the right wheel, so the left valve stays, and so does the Tread next to
    // the removed one.
    EXPECT_EQ(CurrentScene().Find("Cart/Wheel FR/View/Tyre/Valve"), nullptr);
    EXPECT_NE(CurrentScene().Find("Cart/Wheel FR/View/Tyre/Tread"), nullptr);

    // A prefab's own references start from its instance's root, at every level.
    EXPECT_EQ(tyreFL.Target.Get(), &At("Cart/Wheel FL/View/Tyre"));
    // The tyres share one file, yet each reference ends inside its own instance. A link to the
    // prefab's template or to the other wheel would fail here.
    EXPECT_EQ(tyreFR.Anchor.Get(), &At("Cart/Wheel FR/View/Tyre/Tread").GetTransform());
    Probe& wheelFR = ProbeAt("Cart/Wheel FR");
    EXPECT_EQ(wheelFR.Target.Get(), &At("Cart/Wheel FR/View"));
    EXPECT_EQ(wheelFR.Peer.Get(), &tyreFR);
    // A reference written in an instance node belongs to the file that wrote it.
    Probe& wheelFL = ProbeAt("Cart/Wheel FL");
    EXPECT_EQ(wheelFL.Label, "front left");
    EXPECT_FLOAT_EQ(wheelFL.Mass, 20.f);
    // Crosses from the left wheel to the right tyre, which a path starting at the wheel's own root
    // could not do. It starts at the cart, whose file wrote the override.
    EXPECT_EQ(wheelFL.Peer.Get(), &tyreFR);
    // Not overridden, so it still starts from the wheel itself.
    EXPECT_EQ(wheelFL.Target.Get(), &At("Cart/Wheel FL/View"));
    // The outer files refer into the instances.
    Probe& cart = ProbeAt("Cart");
    EXPECT_EQ(cart.Target.Get(), &At("Cart/Wheel FL/View/Tyre"));
    EXPECT_EQ(cart.Peer.Get(), &wheelFR);
    ASSERT_EQ(cart.Config.Targets.size(), 2u);
    EXPECT_EQ(cart.Config.Targets[0].Get(), &At("Cart/Wheel FL"));
    EXPECT_EQ(cart.Config.Targets[1].Get(), &At("Cart/Wheel FR/View"));
    // The scene reaches through three levels of instances by names alone.
    EXPECT_EQ(ProbeAt("Watcher").Target.Get(), &At("Cart/Wheel FL/View/Tyre"));
    // The whole file wakes once.
    for (const Probe* probe : {&tyreFL, &tyreFR, &wheelFL, &wheelFR, &cart}) EXPECT_EQ(probe->Created, 1);
}

TEST_F(NestedInstanceTest, CloningANestedInstanceGivesTheTreeLoadingGives) {
    // Plain is the cart as its file has it. Changed adds an overridden Mass and the removal of a
    // part deep inside, which a clone made from the prefab instead of the live object would lose.
    LoadObjects(R"({"prefab": "prefabs/nest/Cart", "name": "Plain"},
                   {"prefab": "prefabs/nest/Cart", "name": "Changed", "components": [{"type": "Probe", "Mass": 3}],
                    "children": [{"name": "Wheel FL", "children": [{"name": "View", "children": [
                        {"name": "Tyre", "children": [{"name": "Valve", "remove": true}]}]}]}]})");
    ASSERT_EQ(Logged.Errors(), 0);
    const auto* cart = engine::Resources::Load<engine::Prefab>("prefabs/nest/Cart");
    engine::SceneObject& plain = At("Plain");
    engine::Json fromPrefab = Tree(*engine::Instantiate(cart));
    // The clone bears the name from the prefab, the scene's instance the name from its node.
    // Evening this out leaves any other difference to fail the comparison.
    fromPrefab["name"] = "Plain";
    EXPECT_EQ(fromPrefab, Tree(plain));
    // For the template the comparison is limited to the children, so the nested instances are
    // already expanded in the prefab itself.
    EXPECT_EQ(Tree(*cart->Root())["children"], Tree(plain)["children"]);
    engine::SceneObject& changed = At("Changed");
    // Clones a live scene object. Its name is compared as it stands, so the clone must keep it.
    engine::Json cloned = Tree(*engine::Instantiate(&changed));
    EXPECT_EQ(cloned, Tree(changed));
    // First child each time: Wheel FL, then View, then Tyre.
    const engine::Json& tyre = cloned["children"][0]["children"][0]["children"][0];
    ASSERT_EQ(tyre["children"].size(), 1u); // the removed valve stays removed
    EXPECT_EQ(tyre["children"][0]["name"], "Tread");
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(NestedInstanceTest, RemovingAPartThePrefabRefersToLeavesThatReferenceEmpty) {
    LoadObjects(R"({"prefab": "prefabs/nest/Cart", "name": "Cart",
                    "children": [{"name": "Wheel FR", "children": [{"name": "View", "remove": true}]}]})");
    // Emptying these references is silent, since the paths were right in the prefab that wrote
    // them. A path that never named anything does log a line, as a case in the table below shows.
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(CurrentScene().Find("Cart/Wheel FR/View"), nullptr);
    EXPECT_EQ(ProbeAt("Cart/Wheel FR").Target.Get(), nullptr);
    // This one pointed to the tyre below View, so removing a part also empties references to what
    // it holds.
    EXPECT_EQ(ProbeAt("Cart/Wheel FR").Peer.Get(), nullptr);
    const Probe& cart = ProbeAt("Cart");
    // The list keeps its length and has an empty place at index 1, so the other entries do not
    // move.
    ASSERT_EQ(cart.Config.Targets.size(), 2u);
    EXPECT_EQ(cart.Config.Targets[1].Get(), nullptr);
    EXPECT_EQ(cart.Config.Targets[0].Get(), &At("Cart/Wheel FL"));
    // The left wheel comes from the same prefab but loses nothing.
    EXPECT_EQ(ProbeAt("Cart/Wheel FL").Target.Get(), &At("Cart/Wheel FL/View"));
}

// One table row. Name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct InstanceFault {
    std::string Name;
    // Must hold at least one object, because the test appends a comma and Kept after it.
    std::string Objects;                 // scene objects besides {"name": "Kept"}
    std::vector<std::string> Lines;      // every error line, in order
    std::vector<std::string> Present;    // objects that still load
};

class InstanceFaultTest : public datatest::DataFixture, public ::testing::WithParamInterface<InstanceFault> {};

TEST_P(InstanceFaultTest, GivesItsOneLineAndTheRestLoads) {
    const InstanceFault& fault = GetParam();
    // Kept goes last, so the case's own objects start at /objects/0 and a sound object after the
    // fault shows that loading went on.
    LoadObjects(fault.Objects + R"(, {"name": "Kept"})", "scenes/Faults");
    const std::vector<std::string> errors = Logged.Messages(LogLevel::Error);
    // Compares the complete list, so follow-up errors from the same fault would fail too.
    EXPECT_EQ(errors, fault.Lines);
    EXPECT_NE(CurrentScene().Find("Kept"), nullptr);
    for (const std::string& path : fault.Present) EXPECT_NE(CurrentScene().Find(path), nullptr) << path;
}

// In a loop, the instance that would repeat is left out and the rest stays. Starting at CycleA, A
// holds B and B would hold A again, so the line names CycleB, where the loop closes; starting at
// CycleB swaps the roles. A bad override is charged to the scene that wrote it, at its position in
// the scene's own node: Wheel FR is /children/0 there, whatever its place in the cart. A part of
// an instance cannot be turned into another instance, so the original View and its Tyre remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceFaultTest,
    ::testing::Values(
        InstanceFault{"LoopThroughTwoPrefabs", R"({"prefab": "prefabs/CycleA"})",
                      {"prefabs/CycleB: /root/children/0/prefab: 'prefabs/CycleA' contains itself: "
                       "prefabs/CycleA -> prefabs/CycleB -> prefabs/CycleA"},
                      {"A/B/Kept B", "A/Kept A"}},
        InstanceFault{"LoopEnteredFromTheOtherEnd", R"({"prefab": "prefabs/CycleB"})",
                      {"prefabs/CycleA: /root/children/0/prefab: 'prefabs/CycleB' contains itself: "
                       "prefabs/CycleB -> prefabs/CycleA -> prefabs/CycleB"},
                      {"B/A/Kept A", "B/Kept B"}},
        InstanceFault{"PrefabHoldingItself", R"({"prefab": "prefabs/CycleSelf"})",
                      {"prefabs/CycleSelf: /root/children/0/children/0/prefab: 'prefabs/CycleSelf' contains itself: "
                       "prefabs/CycleSelf -> prefabs/CycleSelf"},
                      {"Self/Holder"}},
        InstanceFault{"MissingNestedPrefab", R"({"name": "Holder", "children": [{"prefab": "prefabs/Nowhere"}]})",
                      {"scenes/Faults: /objects/0/children/0/prefab: cannot load prefab 'prefabs/Nowhere': "
                       "file not found in the content folders"},
                      {"Holder"}},
        InstanceFault{"PathLeavingTheContent", R"({"name": "Holder", "children": [{"prefab": "../outside"}]})",
                      {"scenes/Faults: /objects/0/children/0/prefab: cannot load prefab '../outside': "
                       "content paths must be relative and stay inside the content folder"},
                      {"Holder"}},
        InstanceFault{"AssetThatIsNoPrefab", R"({"name": "Holder", "children": [{"prefab": "settings/First"}]})",
                      {"scenes/Faults: /objects/0/children/0/prefab: cannot load prefab 'settings/First': it is not a prefab"},
                      {"Holder"}},
        InstanceFault{"ReferenceIntoAnInstanceThatNamesNothing",
                      R"({"prefab": "prefabs/nest/Cart"}, {"name": "Watcher", "components": [{"type": "Probe",
                          "Target": "#Cart/Wheel FL/View/Rim"}]})",
                      {"scenes/Faults: /objects/1/components/0/Target: '#Cart/Wheel FL/View/Rim' does not resolve"},
                      {"Cart/Wheel FL/View/Tyre", "Watcher"}},
        InstanceFault{"BadOverrideValueIsNamedInTheFileThatWroteIt",
                      R"({"prefab": "prefabs/nest/Cart", "children": [{"name": "Wheel FR",
                          "components": [{"type": "Probe", "Mass": "heavy", "Label": "kept"}]}]})",
                      {"scenes/Faults: /objects/0/children/0/components/0/Mass: expected a number, got a string"},
                      {"Cart/Wheel FR/View/Tyre"}},
        InstanceFault{"OverrideTurningAPartIntoAnotherInstance",
                      R"({"prefab": "prefabs/nest/Cart", "children": [{"name": "Wheel FL",
                          "children": [{"name": "View", "prefab": "prefabs/Crate"}]}]})",
                      {"scenes/Faults: /objects/0/children/0/children/0/prefab: 'View' is already part of the instance; "
                       "remove it to put an instance in its place"},
                      {"Cart/Wheel FL/View/Tyre"}}),
    [](const ::testing::TestParamInfo<InstanceFault>& info) { return info.param.Name; });

} // namespace
