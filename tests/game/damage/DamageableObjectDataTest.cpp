/*
 * Checks the small record that gathers damage for one part and deals it in a single call. Offers
 * go in one after another and the record keeps the largest; applying hands that value to the
 * part's SetDamage and resets the record to zero, so a second apply deals nothing.
 */
#include "game/damage/DamageableObjectData.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

// Counts the damage the data hands over, through the virtual SetDamage.
class CountingPart : public DamageableObject {
public:
    std::vector<float> Dealt;
    void SetDamage(float damage) override {
        Dealt.push_back(damage);
        // Passing the call on keeps the real health arithmetic, so a test can check both the calls
        // and the health.
        DamageableObject::SetDamage(damage);
    }
};

class DamageableObjectDataTest : public testing_support::RuntimeFixture {
protected:
    CountingPart& MakePart() { return CurrentScene().CreateObject("Part").AddComponent<CountingPart>(); }
};

TEST_F(DamageableObjectDataTest, StartsEmptyForItsPart) {
    CountingPart& part = MakePart();
    const DamageableObjectData data(&part);
    EXPECT_EQ(data.DamageableObject.Get(), &part);
    EXPECT_EQ(data.Damage, 0);
}

TEST_F(DamageableObjectDataTest, CollectsTheLargestDamage) {
    struct Case {
        std::vector<float> Offered;
        float Kept;
    };
    // The record starts at 0, which is why a lone -1 leaves it there, and why no offers at all
    // give the same result.
    const Case cases[] = {{{5, 3}, 5}, {{3, 5}, 5}, {{5, 5}, 5}, {{-1}, 0}, {{0.5f, 7, 2}, 7}, {{}, 0}};
    CountingPart& part = MakePart();
    for (const Case& c : cases) {
        DamageableObjectData data(&part);
        for (float damage : c.Offered) data.TrySetMaxDamage(damage);
        EXPECT_EQ(data.Damage, c.Kept);
    }
}

TEST_F(DamageableObjectDataTest, AppliesOnceAndStartsOver) {
    CountingPart& part = MakePart();
    DamageableObjectData data(&part);
    data.ApplyDamage();
    EXPECT_TRUE(part.Dealt.empty());

    data.TrySetMaxDamage(12);
    data.TrySetMaxDamage(30);
    data.ApplyDamage();
    EXPECT_EQ(part.Dealt, (std::vector<float>{30}));
    // 100 - 30 = 70: the offers of 12 and 30 are not added up.
    EXPECT_EQ(part.Health, 70);
    EXPECT_EQ(data.Damage, 0);
    data.ApplyDamage();
    EXPECT_EQ(part.Dealt.size(), 1u);
}

TEST_F(DamageableObjectDataTest, DestroyedPartIsSkippedAndTheDamageDropped) {
    CountingPart& part = MakePart();
    DamageableObjectData data(&part);
    data.TrySetMaxDamage(20);
    CurrentScene().Destroy(part.GetObject());
    // The pending 20 has no part left to go to, and it must not stay in the record either.
    data.ApplyDamage();
    EXPECT_TRUE(part.Dealt.empty());
    EXPECT_EQ(data.Damage, 0);
}

} // namespace
} // namespace game
