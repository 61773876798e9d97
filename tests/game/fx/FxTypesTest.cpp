/*
 * Checks how the settings of a `VehicleSFX` component travel: from scene JSON into its fields,
 * through a save and a second load, and into a clone made by `Instantiate`. Each test hands the
 * component's JSON to `LoadSounds`, which wraps it in a small scene, and then reads the fields
 * back from the live component. The fixture's log is part of the result: valid settings must leave
 * the error count at zero, and one deliberately bad ground type must raise it to one. Source
 * references are written as object paths, so the names in the tests' JSON must match those in the
 * wrapper scene.
 */
#include "game/fx/FxTypes.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "game/fx/VehicleSFX.h"
#include "tests/game/fx/SoundsFixture.h"

namespace {

using engine::LogLevel;
using game::GroundType;
using game::VehicleSFX;

class FxTypesTest : public fxtest::SoundsFixture {
protected:
    // Returns the "Sounds" object found by name after loading, so callers assert that it is not
    // null before they dereference it.
    engine::SceneObject* LoadSounds(const std::string& soundsJson) {
        engine::LoadContext context("sounds scene");
        // `soundsJson` is spliced in unescaped as the content of the components array, so it has
        // to be a complete JSON object of its own. The two children carry one source each, which
        // lets a test tell a reference to "#Sounds/Wheels" from one to "#Sounds/Other".
        const std::string document = R"({"type": "Scene", "objects": [{"name": "Sounds", "components": [)" + soundsJson +
                                     R"(], "children": [{"name": "Wheels", "components": [{"type": "AudioSource"}]},
                                         {"name": "Other", "components": [{"type": "AudioSource"}]}]}]})";
        engine::SceneSerializer::LoadSceneJson(CurrentScene(), engine::Json::parse(document), context);
        return CurrentScene().Find("Sounds");
    }
};

TEST_F(FxTypesTest, EveryDesignerFieldOfTheSoundsLoadsAndSurvivesASaveAndALoad) {
    // Every field the designer sets, none at its default.
    engine::SceneObject* root = LoadSounds(R"({"type": "VehicleSFX",
        "LowSuspensionForce": 0.1, "LowSuspensionClip": "sounds/knock_1", "MediumSuspensionForce": 0.3,
        "MediumSuspensionClip": "sounds/knock_2", "HighSuspensionForce": 0.5, "HighSuspensionClip": "sounds/knock_3",
        "MinTimeBetweenSuspensionSounds": 0.3, "WheelsEffectSourceRef": "#Sounds/Wheels",
        "GroundSounds": [{"GroundType": "Gravel", "IdleGroundClip": "sounds/roll_gravel", "SlipGroundClip": "sounds/skid_gravel"}],
        "MinTimeBetweenCollisions": 0.25, "DefaultMagnitudeDivider": 12, "DefaultCollisionClip": "sounds/hit_heavy",
        "CollisionEvents": [{"AudioClip": "sounds/hit_light", "CollisionMask": [3, 8], "MinMagnitudeCollision": 2,
                             "MaxMagnitudeCollision": "inf"}],
        "FrictionEffectSourceRef": "#Sounds/Other", "PlayFrictionTime": 0.7, "DefaultFrictionClip": "sounds/scrape_soft",
        "FrictionEvents": [{"AudioClip": "sounds/scrape_soft", "CollisionMask": -1, "MaxMagnitudeCollision": 4}],
        "EasyShardsClip": "sounds/glass_break_1", "MediumShardsClip": "sounds/glass_break_2",
        "HardShardsClip": "sounds/glass_break_2", "OtherEffectsSource": "#Sounds/Other"})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
    const VehicleSFX& first = *root->GetComponent<VehicleSFX>();
    // A freshly constructed component supplies the defaults. If a default ever became equal to the
    // JSON value, such as 0.3 for the medium force, the check below would fail instead of letting
    // an unread field pass as loaded.
    const VehicleSFX defaults;
    EXPECT_NE(first.MediumSuspensionForce, defaults.MediumSuspensionForce);
    EXPECT_NE(first.PlayFrictionTime, defaults.PlayFrictionTime);

    ExpectSaveAndLoadKeepTheScene();
    // Fetched again by path, so the checks after the round trip do not depend on `first` outliving
    // it.
    const VehicleSFX& again = *CurrentScene().Find("Sounds")->GetComponent<VehicleSFX>();
    // Exact equality on purpose: the saved number must read back as the very same float, not
    // merely a close one.
    EXPECT_EQ(again.MediumSuspensionForce, 0.3f);
    EXPECT_EQ(again.HighSuspensionClip.Get(), engine::AudioClip::Load("sounds/knock_3"));
    // Compared by address with the source in the current scene, so a reference restored to the
    // "Wheels" source would fail.
    EXPECT_EQ(again.FrictionEffectSourceRef.Get(),
              CurrentScene().Find("Sounds/Other")->GetComponent<engine::AudioSource>());
    EXPECT_EQ(again.EasyShardsClip.Get(), engine::AudioClip::Load("sounds/glass_break_1"));
}

TEST_F(FxTypesTest, ContentFilesSetClipsEventsGroundsAndSources) {
    engine::SceneObject* root = LoadSounds(R"({"type": "VehicleSFX",
        "LowSuspensionClip": "sounds/knock_1", "MinTimeBetweenSuspensionSounds": 0.3,
        "WheelsEffectSourceRef": "#Sounds/Wheels", "OtherEffectsSource": "#Sounds/Other",
        "GroundSounds": [{"GroundType": "Gravel", "IdleGroundClip": "sounds/roll_gravel", "SlipGroundClip": "sounds/skid_gravel"}],
        "CollisionEvents": [{"AudioClip": "sounds/hit_light", "CollisionMask": [3, 8], "MinMagnitudeCollision": 2,
                             "MaxMagnitudeCollision": "inf"}],
        "FrictionEvents": [{"AudioClip": "sounds/scrape_soft", "CollisionMask": -1, "MaxMagnitudeCollision": 4}],
        "HardShardsClip": "sounds/glass_break_2"})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
    const VehicleSFX& sfx = *root->GetComponent<VehicleSFX>();
    EXPECT_EQ(sfx.LowSuspensionClip.Get(), engine::AudioClip::Load("sounds/knock_1"));
    // The comparison above would also hold if both sides were null; this rules that out.
    EXPECT_NE(sfx.LowSuspensionClip.Get(), nullptr);
    EXPECT_EQ(sfx.MinTimeBetweenSuspensionSounds, 0.3f);
    EXPECT_EQ(sfx.WheelsEffectSourceRef.Get(), root->GetTransform().Find("Wheels")->GetObject().GetComponent<engine::AudioSource>());
    EXPECT_EQ(sfx.OtherEffectsSource.Get(), root->GetTransform().Find("Other")->GetObject().GetComponent<engine::AudioSource>());
    ASSERT_EQ(sfx.GroundSounds.size(), 1u);
    EXPECT_EQ(sfx.GroundSounds[0].GroundType, GroundType::Gravel);
    EXPECT_EQ(sfx.GroundSounds[0].SlipGroundClip.Get(), engine::AudioClip::Load("sounds/skid_gravel"));
    ASSERT_EQ(sfx.CollisionEvents.size(), 1u);
    // The list holds layer indices, not a ready mask: [3, 8] sets bits 3 and 8, which is 8 + 256 =
    // 264.
    EXPECT_EQ(sfx.CollisionEvents[0].CollisionMask.Bits, (1u << 3) | (1u << 8));
    EXPECT_EQ(sfx.CollisionEvents[0].MinMagnitudeCollision, 2.f);
    // JSON has no literal for infinity, so the file gives it as the string "inf".
    EXPECT_TRUE(std::isinf(sfx.CollisionEvents[0].MaxMagnitudeCollision));
    ASSERT_EQ(sfx.FrictionEvents.size(), 1u);
    // A plain number is taken as the mask itself, and -1 has all bits set.
    EXPECT_EQ(sfx.FrictionEvents[0].CollisionMask, engine::LayerMask::All());
    // The JSON leaves this field out, so the entry keeps its default lower bound of 0.
    EXPECT_EQ(sfx.FrictionEvents[0].MinMagnitudeCollision, 0.f);
    EXPECT_EQ(sfx.FrictionEvents[0].MaxMagnitudeCollision, 4.f);
    EXPECT_EQ(sfx.HardShardsClip.Get(), engine::AudioClip::Load("sounds/glass_break_2"));

    // A ground the game does not know is one error line naming where it is.
    LoadSounds(R"({"type": "VehicleSFX", "GroundSounds": [{"GroundType": "Lava"}]})");
    // The count was still 0 after the first load, so this one error comes from the second. The
    // path checked next includes the array index, 0 for the first entry.
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "/GroundSounds/0/GroundType"), 1);
}

TEST_F(FxTypesTest, AClonedVehicleSoundKeepsItsSettingsAndPointsIntoTheClone) {
    engine::SceneObject* root = LoadSounds(R"({"type": "VehicleSFX", "WheelsEffectSourceRef": "#Sounds/Wheels",
        "DefaultMagnitudeDivider": 33, "DefaultCollisionClip": "sounds/hit_heavy",
        "CollisionEvents": [{"AudioClip": "sounds/hit_light", "CollisionMask": 5, "MaxMagnitudeCollision": "inf"}],
        "GroundSounds": [{"GroundType": "Dirt", "IdleGroundClip": "sounds/roll_dirt"}]})");
    ASSERT_NE(root, nullptr);
    engine::SceneObject* clone = engine::Instantiate(root);
    ASSERT_NE(clone, nullptr);
    const VehicleSFX& original = *root->GetComponent<VehicleSFX>();
    const VehicleSFX& copy = *clone->GetComponent<VehicleSFX>();
    EXPECT_EQ(copy.DefaultMagnitudeDivider, 33.f);
    // Clips are shared, not duplicated: the clone refers to the same clip object as the original.
    EXPECT_EQ(copy.DefaultCollisionClip.Get(), original.DefaultCollisionClip.Get());
    ASSERT_EQ(copy.CollisionEvents.size(), 1u);
    // Given as a number, 5 is the bit pattern itself, layers 0 and 2, and not layer 5.
    EXPECT_EQ(copy.CollisionEvents[0].CollisionMask.Bits, 5u);
    EXPECT_TRUE(std::isinf(copy.CollisionEvents[0].MaxMagnitudeCollision));
    ASSERT_EQ(copy.GroundSounds.size(), 1u);
    EXPECT_EQ(copy.GroundSounds[0].GroundType, GroundType::Dirt);
    EXPECT_EQ(copy.GroundSounds[0].IdleGroundClip.Get(), original.GroundSounds[0].IdleGroundClip.Get());
    EXPECT_EQ(copy.WheelsEffectSourceRef.Get(),
              clone->GetTransform().Find("Wheels")->GetObject().GetComponent<engine::AudioSource>());
    // A reference to a source inside the copied hierarchy must be redirected to the clone's own
    // child; copying the pointer as it was would leave the clone playing through the original's
    // source.
    EXPECT_NE(copy.WheelsEffectSourceRef.Get(), original.WheelsEffectSourceRef.Get());
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
