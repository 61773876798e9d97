#include "game/core/GroundEntityCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/core/CoreTypes.h"
#include "game/core/ObjectGroundEntity.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using game::GroundEntityCache;
using game::GroundType;

class GroundEntityCacheTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterCoreTypes();
    }
    // Objects named "Ground <i>", every third without a marker, the others marked sand.
    std::vector<engine::SceneObject*> Grounds(int count, int from = 0) {
        std::vector<engine::SceneObject*> objects;
        for (int i = from; i < from + count; ++i) {
            engine::SceneObject& object = CurrentScene().CreateObject("Ground " + std::to_string(i));
            if (i % 3 != 0) object.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Sand;
            objects.push_back(&object);
        }
        return objects;
    }
    static game::IGroundEntity* MarkerOf(const engine::SceneObject& object) {
        return object.GetComponent<game::IGroundEntity>();
    }
};

// Every object gets its own marker (or none) however many share the table, before and after
// it grows, and asking again gives the first answer.
TEST_F(GroundEntityCacheTest, AnswersEachObjectWithItsOwnMarkerAsTheTableFillsAndGrows) {
    struct Case {
        const char* Name;
        std::size_t Capacity;
        int Objects;
        std::size_t CapacityAfter;
    };
    const Case cases[] = {
        {"well within", 64, 20, 64},
        {"three quarters full", 64, 48, 64},
        {"past three quarters: doubled", 64, 49, 128},
        {"an empty table takes slots at the first question", 0, 5, 64},
        {"many times over", 8, 300, 512},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        GroundEntityCache cache(item.Capacity);
        const std::vector<engine::SceneObject*> objects = Grounds(item.Objects);
        for (const engine::SceneObject* object : objects) EXPECT_EQ(cache.EntityOf(*object), MarkerOf(*object));
        // The first answer is kept, also once a marker is added.
        for (engine::SceneObject* object : objects) {
            if (MarkerOf(*object) == nullptr) object->AddComponent<game::ObjectGroundEntity>();
        }
        int answeredNone = 0;
        for (const engine::SceneObject* object : objects) {
            game::IGroundEntity* answer = cache.EntityOf(*object);
            if (answer == nullptr) ++answeredNone;
            else EXPECT_EQ(answer, MarkerOf(*object));
        }
        EXPECT_EQ(answeredNone, (item.Objects + 2) / 3);
        EXPECT_EQ(cache.Filled(), static_cast<std::size_t>(item.Objects));
        EXPECT_EQ(cache.Capacity(), item.CapacityAfter);
        for (engine::SceneObject* object : objects) CurrentScene().Destroy(*object);
        Frames(1);
    }
}

// The slots of destroyed objects serve new ones, so a scene whose ground objects come and go
// does not fill the table; an address reused by a new object is looked up afresh.
TEST_F(GroundEntityCacheTest, DestroyedObjectsLeaveTheirSlotsToNewOnes) {
    GroundEntityCache cache(64);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::vector<engine::SceneObject*> objects = Grounds(40, 40 * round);
        for (const engine::SceneObject* object : objects) EXPECT_EQ(cache.EntityOf(*object), MarkerOf(*object));
        for (engine::SceneObject* object : objects) CurrentScene().Destroy(*object);
        Frames(1); // memory released: later objects may take these addresses
    }
    EXPECT_EQ(cache.Capacity(), 64u);
    EXPECT_LE(cache.Filled(), 48u);
}

} // namespace
