/*
 * Pins down how a damageable part loses health, dies, is restored and finds the centre of its
 * mesh. A recording subclass and event subscribers write into one journal, each entry with the
 * health seen at that moment, so the tests can compare the order of events as well as the final
 * values. Parts are set up while their object is inactive, because the starting health is taken
 * when the part is created. The mesh tests own their meshes and let the parts refer to them.
 */
#include "game/damage/DamageableObject.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

using engine::Vector3;

// Records the events and virtual calls of a part, with the health each one saw.
class RecordedPart : public DamageableObject {
public:
    std::vector<std::string>* Journal = nullptr;
    int Inits = 0;

    // Counts the calls and still runs the base version, so the test can tell a repeated
    // initialisation from one that happened once.
    void InitDamageObject() override {
        ++Inits;
        DamageableObject::InitDamageObject();
    }
    // Only records the call, so the journal shows when the hook runs relative to the death event.
    void DoDeath() override { Note("DoDeath"); }
    void Note(const std::string& what) {
        // The cast drops any fraction, so entries read as whole numbers, such as "change -30 @50".
        if (Journal) Journal->push_back(what + " @" + std::to_string(static_cast<int>(Health)));
    }
};

class DamageableObjectTest : public testing_support::RuntimeFixture {
protected:
    // A created part with the given designer values, its events written to `Journal`.
    RecordedPart& MakePart(float health = 100, float maxDamage = std::numeric_limits<float>::infinity()) {
        engine::SceneObject& object = CurrentScene().CreateObject("Part");
        // The object stays inactive until the values and subscriptions are in place. Were it
        // active, the part would be initialised with the default health before the designer value
        // was set.
        object.SetActive(false);
        RecordedPart& part = object.AddComponent<RecordedPart>();
        part.Health = health;
        part.MaxDamage = maxDamage;
        part.Journal = &Journal;
        part.OnChangeHealthAction.Subscribe([this, &part](float change) {
            part.Note("change " + std::to_string(static_cast<int>(change)));
            Changes.push_back(change);
        });
        part.OnDeathAction.Subscribe([&part] { part.Note("death"); });
        object.SetActive(true);
        return part;
    }

    // An asset-like mesh owned by the test, with the given vertices.
    engine::Mesh& MakeMesh(std::vector<Vector3> vertices) {
        // Each mesh is allocated separately, so references handed out earlier stay valid when the
        // vector grows.
        Meshes.push_back(std::make_unique<engine::Mesh>());
        Meshes.back()->Vertices = std::move(vertices);
        return *Meshes.back();
    }

    std::vector<std::string> Journal;
    std::vector<float> Changes;
    std::vector<std::unique_ptr<engine::Mesh>> Meshes;
};

TEST_F(DamageableObjectTest, CreationTakesTheFullHealthOnce) {
    RecordedPart& part = MakePart(80);
    EXPECT_TRUE(part.IsInited);
    EXPECT_EQ(part.InitHealth, 80);
    EXPECT_EQ(part.HealthPercent, 1);
    EXPECT_EQ(part.Inits, 1);

    // A later caller (a lamp's controller does this) changes nothing.
    part.SetDamage(30);
    // Health is 50 by now. Taking it as the new full health would turn HealthPercent back to 1, so
    // a second call must leave InitHealth at 80.
    part.InitDamageObject();
    EXPECT_EQ(part.InitHealth, 80);
    EXPECT_FLOAT_EQ(part.HealthPercent, 50.0f / 80.0f);
    EXPECT_EQ(Journal, (std::vector<std::string>{"change -30 @50"}));
}

// One row of the table test: a single hit on a part with 100 health, and what must follow from it.
struct DamageCase {
    const char* Name;
    float MaxDamage;
    float Damage;
    float Health;        // afterwards, from 100
    float Change;        // the one change raised
    float HealthPercent;
    bool Dies;
};

// Lets a failing case print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.Name; }

class SetDamageTest : public DamageableObjectTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SetDamageTest, DealsClampedDamageAndDiesAtZero) {
    const DamageCase& c = GetParam();
    RecordedPart& part = MakePart(100, c.MaxDamage);
    part.SetDamage(c.Damage);
    EXPECT_EQ(part.Health, c.Health);
    EXPECT_FLOAT_EQ(part.HealthPercent, c.HealthPercent);
    EXPECT_EQ(part.IsDead(), c.Dies);
    // One event is expected even when the clamped damage is 0.
    ASSERT_EQ(Changes.size(), 1u);
    // The change is the clamped damage with its sign turned: a hit of 1000 with a cap of 30 raises
    // -30.
    EXPECT_EQ(Changes[0], c.Change);
    const int h = static_cast<int>(c.Health);
    const std::string change = "change " + std::to_string(static_cast<int>(c.Change)) + " @" + std::to_string(h);
    // Subscribers see the new health; death comes after the change, DoDeath last.
    if (c.Dies) {
        EXPECT_EQ(Journal, (std::vector<std::string>{change, "death @" + std::to_string(h), "DoDeath @" + std::to_string(h)}));
    } else {
        EXPECT_EQ(Journal, (std::vector<std::string>{change}));
    }
}

constexpr float Inf = std::numeric_limits<float>::infinity();

// The rows cover the cap, input that deals nothing and the edge of death. Overkill leaves Health
// at 100 - 150 = -50 while HealthPercent stops at 0. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetDamageTest,
    ::testing::Values(DamageCase{"Ordinary", Inf, 30, 70, -30, 0.7f, false},
                      DamageCase{"CappedByMaxDamage", 30, 1000, 70, -30, 0.7f, false},
                      DamageCase{"NegativeDealsNothingButIsAnnounced", Inf, -5, 100, 0, 1, false},
                      DamageCase{"NotANumberDealsNothing", Inf, std::numeric_limits<float>::quiet_NaN(), 100, 0, 1, false},
                      DamageCase{"ExactlyToZeroKills", Inf, 100, 0, -100, 0, true},
                      DamageCase{"OverkillGoesBelowZero", Inf, 150, -50, -150, 0, true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.Name); });

TEST_F(DamageableObjectTest, GetClampedDamageIsWhatSetDamageDeals) {
    RecordedPart& part = MakePart(100, 30);
    EXPECT_EQ(part.GetClampedDamage(1000), 30);
    EXPECT_EQ(part.GetClampedDamage(12), 12);
    EXPECT_EQ(part.GetClampedDamage(-4), 0);
}

TEST_F(DamageableObjectTest, DeadPartTakesNoDamageAndDiesOnlyOnce) {
    RecordedPart& part = MakePart(50);
    // 80 damage on 50 health leaves -30. Both later calls must find the part dead and return
    // without an event, and Kill must not lift the health to 0.
    part.SetDamage(80);
    Journal.clear();
    Changes.clear();
    part.SetDamage(10);
    part.Kill();
    EXPECT_EQ(part.Health, -30);
    EXPECT_EQ(part.HealthPercent, 0);
    EXPECT_TRUE(Journal.empty());
}

TEST_F(DamageableObjectTest, KillAnnouncesTheRemainingHealthThenDies) {
    RecordedPart& part = MakePart(100);
    // Leaves 60 health, the amount that Kill then has to announce as lost.
    part.SetDamage(40);
    Journal.clear();
    part.Kill();
    // The change is raised while Health still holds the old value.
    EXPECT_EQ(Journal, (std::vector<std::string>{"change -60 @60", "death @0", "DoDeath @0"}));
    EXPECT_EQ(part.Health, 0);
    EXPECT_EQ(part.HealthPercent, 0);
    EXPECT_TRUE(part.IsDead());
    part.Kill();
    EXPECT_EQ(Journal.size(), 3u);
}

TEST_F(DamageableObjectTest, DeathRaisesTheEventAndRunsDoDeathWithoutTouchingHealth) {
    RecordedPart& part = MakePart(100);
    // Calling Death directly does not look at the health. IsDead follows the health, so it stays
    // false here although the event was raised.
    part.Death();
    EXPECT_EQ(Journal, (std::vector<std::string>{"death @100", "DoDeath @100"}));
    EXPECT_EQ(part.Health, 100);
    EXPECT_FALSE(part.IsDead());
}

TEST_F(DamageableObjectTest, RestoreBringsBackFullHealthAndAnnouncesTheDifference) {
    struct Case {
        float Damage; // dealt before the restore
        std::vector<std::string> Expected;
    };
    // The announced change is the full health minus the current one. After 130 damage the health
    // is -30, so the restore raises 100 - (-30) = 130.
    const Case cases[] = {
        {0, {}},                          // undamaged: nothing to announce
        {25, {"change 25 @100"}},
        {100, {"change 100 @100"}},       // dead: revived without any other event
        {130, {"change 130 @100"}},
    };
    for (const Case& c : cases) {
        RecordedPart& part = MakePart(100);
        part.SetDamage(c.Damage);
        // The hit itself was journalled too, even the one of 0, and must not mix with what the
        // restore announces.
        Journal.clear();
        part.RestoreObject();
        EXPECT_EQ(Journal, c.Expected) << c.Damage;
        EXPECT_EQ(part.Health, 100) << c.Damage;
        EXPECT_EQ(part.HealthPercent, 1) << c.Damage;
        EXPECT_FALSE(part.IsDead()) << c.Damage;
    }
}

TEST_F(DamageableObjectTest, RestoreOfAnUndamagedPartLeavesHealthPercentAlone) {
    RecordedPart& part = MakePart(100);
    // A value that does not fit full health shows whether the restore writes the field. With
    // Health already full it must return before doing so.
    part.HealthPercent = 0.25f;
    part.RestoreObject();
    EXPECT_EQ(part.HealthPercent, 0.25f);
    EXPECT_TRUE(Journal.empty());
}

TEST_F(DamageableObjectTest, RestoredPartCanDieAgain) {
    RecordedPart& part = MakePart(100);
    part.Kill();
    part.RestoreObject();
    Journal.clear();
    // The second death must raise the same events as a first one, so no trace of the earlier death
    // may remain.
    part.SetDamage(100);
    EXPECT_EQ(Journal, (std::vector<std::string>{"change -100 @0", "death @0", "DoDeath @0"}));
}

TEST_F(DamageableObjectTest, CentreIsTheMeanOfTheSharedMeshVertices) {
    engine::SceneObject& object = CurrentScene().CreateObject("Hood");
    // The filter is added before the part, since the part works out its centre when it is created.
    engine::MeshFilter& filter = object.AddComponent<engine::MeshFilter>();
    filter.SharedMesh = &MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}});
    // A deformed per-object copy must not move the centre.
    filter.GetMesh()->Vertices.assign(4, Vector3(100, 100, 100));
    DamageableObject& part = object.AddComponent<DamageableObject>();
    // The mean of the shared vertices: (0+2+2+0)/4 = 1, (0+0+4+4)/4 = 2 and 6/4 = 1.5. Using the
    // deformed copy would give 100 on each axis.
    EXPECT_EQ(part.LocalCenterPoint, Vector3(1, 2, 1.5f));
    EXPECT_TRUE(part.LocalCenterPointIsCalculated);
    EXPECT_EQ(part.MeshFilter(), &filter);
}

TEST_F(DamageableObjectTest, CentreIsComputedOnce) {
    engine::SceneObject& object = CurrentScene().CreateObject("Door");
    engine::MeshFilter& filter = object.AddComponent<engine::MeshFilter>();
    engine::Mesh& mesh = MakeMesh({{1, 1, 1}, {3, 1, 1}});
    filter.SharedMesh = &mesh;
    DamageableObject& part = object.AddComponent<DamageableObject>();
    // A fresh calculation would now give (9, 9, 9), so the old mean (2, 1, 1) proves that the
    // stored value is returned.
    mesh.Vertices = {{9, 9, 9}};
    EXPECT_EQ(part.CalculateLocalCenterPoint(), Vector3(2, 1, 1));
    EXPECT_EQ(part.LocalCenterPoint, Vector3(2, 1, 1));
}

TEST_F(DamageableObjectTest, CentreFallsBackToZeroWithoutVertices) {
    struct Case {
        const char* Name;
        bool Filter;
        bool Mesh;
    };
    for (const Case& c : {Case{"no mesh filter", false, false}, Case{"no mesh", true, false}, Case{"no vertices", true, true}}) {
        engine::SceneObject& object = CurrentScene().CreateObject(c.Name);
        // An offset position keeps a centre of zero from being mistaken for the object's own
        // position.
        object.GetTransform().SetLocalPosition({5, 5, 5});
        if (c.Filter) {
            auto& filter = object.AddComponent<engine::MeshFilter>();
            if (c.Mesh) filter.SharedMesh = &MakeMesh({});
        }
        DamageableObject& part = object.AddComponent<DamageableObject>();
        EXPECT_EQ(part.LocalCenterPoint, Vector3(0)) << c.Name;
        EXPECT_TRUE(part.LocalCenterPointIsCalculated) << c.Name;
    }
}

TEST_F(DamageableObjectTest, MeshFilterIsLookedUpAgainOnceTheCachedOneIsGone) {
    engine::SceneObject& object = CurrentScene().CreateObject("Lamp");
    DamageableObject& part = object.AddComponent<DamageableObject>();
    // Finding nothing must not be remembered as a final answer, because the filter added next has
    // to be found.
    EXPECT_EQ(part.MeshFilter(), nullptr);
    engine::MeshFilter& first = object.AddComponent<engine::MeshFilter>();
    EXPECT_EQ(part.MeshFilter(), &first);
    CurrentScene().Destroy(first);
    // No frame runs after the destroy, so the cached filter must be recognised as gone straight
    // away.
    EXPECT_EQ(part.MeshFilter(), nullptr);
    engine::MeshFilter& second = object.AddComponent<engine::MeshFilter>();
    EXPECT_EQ(part.MeshFilter(), &second);
}

} // namespace
} // namespace game
