#include "engine/data/SceneSerializer.h"

#include <cmath>

#include <gtest/gtest.h>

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
    EXPECT_EQ(probe->Created, 1);
    EXPECT_TRUE(std::isinf(probe->Mass));
    EXPECT_EQ(probe->Kind, datatest::Mode::Drift);
    EXPECT_EQ(probe->Mask.Bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(probe->Values, (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(probe->Curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(probe->Target.Get(), CurrentScene().Find("Ground"));
    // An asset reference to a prefab names its template root, which never runs hooks.
    ASSERT_NE(probe->Template.Get(), nullptr);
    EXPECT_EQ(probe->Template->Name, "Crate");
    EXPECT_EQ(probe->Template->GetComponent<Probe>()->Created, 0);
    EXPECT_EQ(CurrentScene().FindWithTag("Respawn"), CurrentScene().Find("Crate/Spot"));
}

TEST_F(SceneSerializerTest, EveryBadValueGivesOneLineAndTheRestLoads) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Faulty"));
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
    std::vector<std::string> errors;
    for (const auto& line : Logged.Lines()) {
        if (line.Level == LogLevel::Error) errors.push_back(line.Message);
    }
    EXPECT_EQ(errors, expected);

    auto* good = CurrentScene().Find("Good")->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(good->Mass, 5.f);
    auto* bad = CurrentScene().Find("Bad")->GetComponent<Probe>();
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(bad->Mass, 10.f); // the declared default
    EXPECT_EQ(bad->Label, "kept");    // sound fields of a faulty component still load
    EXPECT_EQ(bad->Peer.Get(), good);  // an object path fills a component field with its first match
    EXPECT_NE(CurrentScene().Find("Bad/Child"), nullptr);
}

TEST_F(SceneSerializerTest, SaveAndLoadGiveTheSameScene) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Yard"));
    const engine::Json first = engine::SceneSerializer::SaveScene(CurrentScene());
    CurrentScene().UnloadContent();
    engine::LoadContext context("saved");
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), first, context));
    EXPECT_EQ(engine::SceneSerializer::SaveScene(CurrentScene()), first);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(CurrentScene().Find("Crate")->GetComponent<Probe>()->Target.Get(), CurrentScene().Find("Ground"));
}

TEST_F(SceneSerializerTest, SingletonPriorityHoldsAcrossTheWholeFile) {
    // Creation order across roots: the loader awakens all roots together.
    struct Order {
        static std::vector<std::string>& Log() {
            static std::vector<std::string> log;
            return log;
        }
    };
    struct Early : engine::Component {
        int CreationPriority() const override { return -1; }
        void OnCreate() override { Order::Log().push_back("early"); }
    };
    struct Late : engine::Component {
        void OnCreate() override { Order::Log().push_back("late"); }
    };
    engine::TypeRegistry::RegisterComponent<Early>("OrderEarly");
    engine::TypeRegistry::RegisterComponent<Late>("OrderLate");
    Order::Log().clear();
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
    EXPECT_EQ(probe->Target.Get(), &root->GetTransform().Find("Lid")->GetObject());
    EXPECT_EQ(probe->Anchor.Get(), root->GetTransform().Find("Lid/Handle"));
    EXPECT_EQ(probe->Peer.Get(), root->GetTransform().Find("Lid")->GetObject().GetComponent<Probe>());
    ASSERT_EQ(probe->Config.Targets.size(), 2u);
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
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    std::vector<std::string> children;
    for (const auto* child : root->GetTransform().Children()) children.push_back(child->GetObject().Name);
    EXPECT_EQ(children, (std::vector<std::string>{"Lid", "Side", "Wheel"}));
    EXPECT_EQ(root->GetTransform().GetChild(1)->GetObject().GetComponent<Marker>()->Id, 2); // the first Side went
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PrefabTest, MalformedRemoveMarkersAreReportedNotThrown) {
    const auto variant = engine::Json::parse(R"({"type": "Prefab", "base": "prefabs/Crate",
        "root": {"children": [{"name": "Lid", "remove": "yes"}, {"name": "Side", "remove": false}]}})");
    engine::LoadContext context("prefabs/Odd");
    const auto resolved = engine::SceneSerializer::ResolvePrefabJson("prefabs/Odd", variant, context);
    ASSERT_TRUE(resolved.has_value());
    engine::Prefab prefab;
    ASSERT_TRUE(prefab.Build(*resolved, context));
    EXPECT_EQ(prefab.Root()->GetTransform().ChildCount(), 3); // nothing removed
    EXPECT_EQ(Logged.Count(LogLevel::Error, "prefabs/Odd: /root/children/0/remove: unknown key 'remove' of an object"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
}

TEST_F(PrefabTest, BaseLoopIsAnErrorNotAHang) {
    EXPECT_EQ(engine::Resources::Load<engine::Prefab>("prefabs/LoopA"), nullptr);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "base chain loops"), 1);
}

} // namespace

namespace {

class PrefabInstanceTest : public datatest::DataFixture {
protected:
    void Load(const std::string& objects) { LoadObjects(objects, "scenes/Yard"); }
};

TEST_F(PrefabInstanceTest, SceneNodesPlaceInstancesWithOverridesAndReferencesIntoThem) {
    Load(R"({"prefab": "prefabs/Crate", "name": "Left Crate", "position": [4, 0, 2],
             "components": [{"type": "Probe", "Mass": 12}]},
            {"name": "Watcher", "components": [{"type": "Probe", "Target": "#Left Crate/Lid"}]})");
    engine::SceneObject* crate = CurrentScene().Find("Left Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetTransform().Position(), engine::Vector3(4, 0, 2));
    auto* probe = crate->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(probe->Mass, 12.f);
    EXPECT_EQ(probe->Label, "crate"); // the prefab's own value stays
    // The prefab's references land inside this instance, the scene's reach into it.
    EXPECT_EQ(probe->Target.Get(), &crate->GetTransform().Find("Lid")->GetObject());
    EXPECT_EQ(CurrentScene().Find("Watcher")->GetComponent<Probe>()->Target.Get(), probe->Target.Get());
    EXPECT_EQ(probe->Created, 1);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PrefabInstanceTest, AMissingPrefabIsOneErrorAndTheRestLoads) {
    Load(R"({"prefab": "prefabs/Nowhere"}, {"prefab": 7}, {"name": "Kept"})");
    EXPECT_NE(CurrentScene().Find("Kept"), nullptr);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "scenes/Yard: /objects/0/prefab: cannot load prefab 'prefabs/Nowhere'"), 1);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "scenes/Yard: /objects/1/prefab: expected the content path of a prefab"), 1);
}

} // namespace
