/*
 * Exercises a one-per-type component through its whole life: registration on creation, rejection
 * of a duplicate, lookup after destruction or a runtime reset, creation order within a tree, and
 * survival of a scene unload. The tests read the outcome through the static Instance() and a
 * counter raised in AwakeSingleton. Timing matters throughout: on an active object AddComponent
 * creates the component at once, on an inactive one creation waits for activation.
 */
#include "game/core/Singleton.h"

#include <ostream>

#include <gtest/gtest.h>

#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

class Registry : public Singleton<Registry> {
public:
    int Awakened = 0;
    void AwakeSingleton() override { ++Awakened; }

    // Hands on to the base so that its dontDestroyOnLoad field can be read from JSON, which the
    // last test depends on.
    template <class Builder>
    static void Reflect(Builder& type) {
        Singleton<Registry>::Reflect(type);
    }
};

// A second singleton type: each type has its own instance.
class OtherRegistry : public Singleton<OtherRegistry> {};

// An ordinary component that asks for the singleton while being created.
class Asker : public engine::Component {
public:
    Registry* SeenAtCreation = nullptr;
    void OnCreate() override { SeenAtCreation = Registry::Instance(); }
};

class SingletonTest : public testing_support::RuntimeFixture {
protected:
    // A Registry whose fields are set before it is created.
    Registry& AddRegistry(engine::SceneObject& object, bool dontDestroyOnLoad) {
        const bool active = object.ActiveSelf();
        // Were the object active, AddComponent would create the Registry at once and the flag
        // would be set too late to count.
        object.SetActive(false);
        Registry& registry = object.AddComponent<Registry>();
        registry.dontDestroyOnLoad = dontDestroyOnLoad;
        object.SetActive(active);
        return registry;
    }
};

TEST_F(SingletonTest, FirstRegistersAndADuplicateRemovesItsOwnComponent) {
    engine::SceneObject& first = CurrentScene().CreateObject("First");
    engine::SceneObject& second = CurrentScene().CreateObject("Second");
    Registry& registered = first.AddComponent<Registry>();
    Registry& duplicate = second.AddComponent<Registry>();

    EXPECT_EQ(Registry::Instance(), &registered);
    EXPECT_EQ(registered.Awakened, 1);
    // Checked before any frame runs: the duplicate is already dead here, and its counter shows
    // that it was turned away without AwakeSingleton being called.
    EXPECT_FALSE(duplicate.IsAlive());
    EXPECT_EQ(duplicate.Awakened, 0);
    Frames(1);
    EXPECT_TRUE(second.IsAlive());
    EXPECT_EQ(second.GetComponent<Registry>(), nullptr);
    EXPECT_EQ(Registry::Instance(), &registered);
    EXPECT_EQ(registered.Awakened, 1);
}

TEST_F(SingletonTest, DestroyedInstanceReadsNullAndTheNextOneRegisters) {
    engine::SceneObject& first = CurrentScene().CreateObject("First");
    first.AddComponent<Registry>();
    CurrentScene().Destroy(first);
    // No frame runs in between, so the lookup must read null as soon as Destroy returns.
    EXPECT_EQ(Registry::Instance(), nullptr);

    Registry& next = CurrentScene().CreateObject("Next").AddComponent<Registry>();
    EXPECT_EQ(Registry::Instance(), &next);
    EXPECT_EQ(next.Awakened, 1);
}

TEST_F(SingletonTest, InstanceFromAnEarlierSceneReadsNull) {
    CurrentScene().CreateObject("Old").AddComponent<Registry>();
    ASSERT_NE(Registry::Instance(), nullptr);
    // Nothing destroys the object by hand here; Instance() is static and outlasts the scene, so it
    // must not return the old component.
    engine::Runtime::Get().Reset();
    EXPECT_EQ(Registry::Instance(), nullptr);
}

TEST_F(SingletonTest, EachTypeHasItsOwnInstance) {
    engine::SceneObject& object = CurrentScene().CreateObject("Both");
    Registry& registry = object.AddComponent<Registry>();
    OtherRegistry& other = object.AddComponent<OtherRegistry>();
    EXPECT_EQ(Registry::Instance(), &registry);
    EXPECT_EQ(OtherRegistry::Instance(), &other);
    // If the two types shared one slot, this second component would count as a duplicate and be
    // dead.
    EXPECT_TRUE(other.IsAlive());
}

TEST_F(SingletonTest, IsCreatedBeforeTheOtherComponentsOfATree) {
    engine::SceneObject& root = CurrentScene().CreateObject("Root");
    // Holds back creation until the whole tree stands. Asker is added first and sits on the
    // parent, so creating in plain order would leave SeenAtCreation null.
    root.SetActive(false);
    Asker& asker = root.AddComponent<Asker>();
    engine::SceneObject& child = CurrentScene().CreateObject("Child", &root.GetTransform());
    Registry& registry = child.AddComponent<Registry>();
    root.SetActive(true);
    EXPECT_EQ(asker.SeenAtCreation, &registry);
}

struct SurvivalCase {
    bool DontDestroyOnLoad;
    bool Duplicate;      // created while another instance lives
    bool Survives;
};

// GoogleTest prints the parameter with this when a case fails; the first one reads
// "dontDestroyOnLoad 1, duplicate 0".
std::ostream& operator<<(std::ostream& out, const SurvivalCase& c) {
    return out << "dontDestroyOnLoad " << c.DontDestroyOnLoad << ", duplicate " << c.Duplicate;
}

class SingletonSurvivalTest : public SingletonTest, public ::testing::WithParamInterface<SurvivalCase> {};

TEST_P(SingletonSurvivalTest, OnlyTheRegisteredInstanceCanSurviveALoad) {
    const SurvivalCase& c = GetParam();
    // Takes the registration first, which makes the candidate below the duplicate.
    if (c.Duplicate) CurrentScene().CreateObject("Registered").AddComponent<Registry>();
    engine::SceneObject& object = CurrentScene().CreateObject("Candidate");
    AddRegistry(object, c.DontDestroyOnLoad);
    EXPECT_EQ(object.SurvivesLoad(), c.Survives);
    // Taken before the unload, since `object` must not be used afterwards if it was destroyed.
    const engine::Ref<engine::SceneObject> candidate(&object);
    CurrentScene().UnloadContent();
    EXPECT_EQ(candidate.Get() != nullptr, c.Survives);
}

// In the last case the flag is set and the object still goes: being the registered instance is
// required as well.
INSTANTIATE_TEST_SUITE_P(Cases, SingletonSurvivalTest,
                         ::testing::Values(SurvivalCase{true, false, true}, SurvivalCase{false, false, false},
                                           SurvivalCase{true, true, false}));

TEST_F(SingletonTest, DontDestroyOnLoadIsADesignerField) {
    // Must come before the load, which finds the component by this name.
    engine::TypeRegistry::RegisterComponent<Registry>("TestRegistry");
    engine::LoadContext context("scenes/Test");
    const auto scene = engine::Json::parse(R"({"type": "Scene", "objects": [
        {"name": "Keeper", "components": [{"type": "TestRegistry", "dontDestroyOnLoad": true}]}]})");
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
    EXPECT_EQ(Logged.Errors(), 0);
    engine::SceneObject* keeper = CurrentScene().Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(Registry::Instance(), keeper->GetComponent<Registry>());
    EXPECT_TRUE(keeper->SurvivesLoad());
}

} // namespace
} // namespace game
