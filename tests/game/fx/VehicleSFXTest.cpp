/*
 * Checks how a car's sounds are wired, chosen, levelled, faded and stopped, by running a real
 * scene in fixed steps and reading the state of the audio sources. A typical test parks a car,
 * lets AddSounds configure a sounds component before its start runs, steps some frames, then
 * either pins speed, slip and ground or calls a handler directly with a made-up contact. Start-up
 * decides which features subscribe to the car, the per-frame work moves volumes and pitches
 * towards targets, and the collision handlers start hits and scrapes. Order matters throughout:
 * configuration must precede the first frame, and enough frames must pass between cases for
 * guards, fades and earlier clips to run out.
 */
#include "game/fx/VehicleSFX.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/Wheel.h"
#include "tests/game/fx/SoundsFixture.h"

namespace {

using engine::AudioSource;
using engine::LayerMask;
using engine::LogLevel;
using engine::Vector3;
using fxtest::SoundsFixture;
using fxtest::TestSounds;
using game::GlassShardsType;
using game::GroundType;
using game::VehicleSFX;

// Open upper end for a speed range. An event ending here has no finite bound to divide by, so the
// lookup is expected to hand back the default divider instead.
constexpr float Inf = std::numeric_limits<float>::infinity();

// Adds to the shared fixture a way to pin driving state through pointers and a count of the
// sources gathered on one object.
class VehicleSFXTest : public SoundsFixture {
protected:
    // Holds the car's speed and every wheel's slip (and, when given, ground) after each step.
    void Hold(game::CarController& car, const float* speed, const float* slip, const game::GroundConfig* ground = nullptr) {
        // The pointers are captured, not the values, so a test changes the held speed or slip by
        // assigning its own local between frames. Those locals and the ground config must
        // therefore outlive the last frame stepped with this pin in place.
        PinOf(car).Apply = [&car, speed, slip, ground] {
            car.CurrentSpeed = *speed;
            for (auto& wheel : car.Wheels) {
                wheel->SlipNormalized = *slip;
                if (ground) wheel->SetCurrentGroundConfig(ground);
            }
        };
    }
    // The count includes the given source itself, so 1 means that nothing was added beside it.
    static int SourcesOn(const AudioSource& source) {
        return static_cast<int>(source.GetObject().GetComponentsInChildren<AudioSource>().size());
    }
};

// Loads the shipped prefabs instead of a hand-built set-up, so a reference lost in the content
// fails here. Both vehicles end up in the same scene, 16 m apart, and the error count covers them
// together.
TEST_F(VehicleSFXTest, ContentVehiclesLoadWithTheirSoundsWired) {
    Runway();
    struct Vehicle {
        const char* Prefab;
        float X;
    };
    for (const Vehicle& vehicle : {Vehicle{"prefabs/Car", -8.f}, Vehicle{"prefabs/Truck", 8.f}}) {
        SCOPED_TRACE(vehicle.Prefab);
        game::CarController& car = Spawn(vehicle.Prefab, Vector3(vehicle.X, 0.05f, 0), {Throttle(0, 1)});
        Run(3.f);
        EXPECT_EQ(Logged.Errors(), 0);
        // A logged line that starts with the prefab's path fails the test whatever its level, so
        // warnings about the content count too, not just errors.
        for (const auto& line : Logged.Lines()) {
            if (line.Message.starts_with(vehicle.Prefab)) ADD_FAILURE() << line.Message;
        }

        VehicleSFX* sfx = car.GetObject().GetComponentInChildren<VehicleSFX>();
        ASSERT_NE(sfx, nullptr);
        EXPECT_EQ(sfx->GetObject().Name, "Sounds");
        EXPECT_EQ(car.GetVehicleSFX(), sfx);
        EXPECT_TRUE(sfx->Enabled());
        EXPECT_EQ(sfx->Vehicle.Get(), &car);
        // These are asserted, not expected, because the checks below dereference the sources.
        ASSERT_TRUE(sfx->WheelsEffectSourceRef && sfx->FrictionEffectSourceRef && sfx->OtherEffectsSource);
        for (const auto* clip : {&sfx->LowSuspensionClip, &sfx->MediumSuspensionClip, &sfx->HighSuspensionClip,
                                 &sfx->DefaultCollisionClip, &sfx->DefaultFrictionClip, &sfx->EasyShardsClip,
                                 &sfx->MediumShardsClip, &sfx->HardShardsClip}) {
            EXPECT_TRUE(*clip);
        }
        ASSERT_FALSE(sfx->GroundSounds.empty());
        for (const auto& ground : sfx->GroundSounds) EXPECT_TRUE(ground.IdleGroundClip && ground.SlipGroundClip);

        // Every feature is wired: per-frame work and both collision handlers.
        EXPECT_TRUE(sfx->UpdateAction.HasSubscribers());
        EXPECT_TRUE(car.CollisionAction.HasSubscribers());
        EXPECT_TRUE(car.CollisionStayAction.HasSubscribers());
        // Friction sources are keyed by clip, and start-up registers the designer's source under
        // the clip it already carries. It must be registered yet silent, since nothing has been
        // scraped.
        ASSERT_EQ(sfx->FrictionSounds.count(sfx->FrictionEffectSourceRef->Clip.Get()), 1u);
        EXPECT_FALSE(sfx->FrictionEffectSourceRef->IsPlaying());

        // Driving on asphalt: the designer's wheel source rolls, getting louder with speed.
        ASSERT_GT(car.CurrentSpeed, 5.f);
        ASSERT_EQ(sfx->WheelSounds.count(GroundType::Asphalt), 1u);
        const game::GroundSound& asphalt = *sfx->WheelSounds.at(GroundType::Asphalt);
        EXPECT_EQ(asphalt.Source.Get(), sfx->WheelsEffectSourceRef.Get());
        EXPECT_TRUE(asphalt.Source->IsPlaying());
        // Rolling, or skidding while the driven wheels spin up.
        EXPECT_TRUE(asphalt.Source->Clip.Get() == asphalt.IdleGroundClip.Get() ||
                    asphalt.Source->Clip.Get() == asphalt.SlipGroundClip.Get());
        EXPECT_GT(asphalt.Source->Volume, 0.1f);
        EXPECT_EQ(SourcesOn(*sfx->WheelsEffectSourceRef), 1);

        // Hits by impact speed: a knock, a heavy hit, and from 12 m/s a crash, louder with speed.
        const std::string crash = std::string(vehicle.Prefab) == "prefabs/Car" ? "crash_1" : "crash_2";
        struct Hit {
            float Speed;
            std::string Clip;
        };
        // 12 sits exactly on the lower bound of the crash range and must already pick the crash
        // clip. 9 falls between the ranges and gets the default clip.
        for (const Hit& hit : {Hit{3, "hit_light"}, Hit{9, sfx->DefaultCollisionClip->Name}, Hit{12, crash}, Hit{21, crash}}) {
            SCOPED_TRACE(hit.Speed);
            float divider = 0;
            const engine::AudioClip* clip = sfx->GetClipForCollision(0, hit.Speed, divider);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->Name, hit.Clip);
        }
        float divider = 0;
        // Volume is the impact speed over this divider, capped at 1. A divider above 12 keeps a 12
        // m/s crash below full level, and one of at most 21 lets a 21 m/s crash reach it: with 21,
        // the first plays at 12/21, about 0.57.
        sfx->GetClipForCollision(0, 12, divider);
        EXPECT_GT(divider, 12.f); // a 12 m/s crash is quieter than one at 75 km/h (21 m/s) and up
        EXPECT_LE(divider, 21.f);
    }
}

// The component has sources, a ground entry and a friction clip, so the missing vehicle is the
// sole reason left for it to give up.
TEST_F(VehicleSFXTest, WithoutAVehicleItLogsOnceAndTurnsItselfOff) {
    engine::SceneObject& object = CurrentScene().CreateObject("Lonely Sounds");
    AudioSource& source = object.AddComponent<AudioSource>();
    VehicleSFX& sfx = object.AddComponent<VehicleSFX>();
    sfx.WheelsEffectSourceRef = sfx.FrictionEffectSourceRef = sfx.OtherEffectsSource = &source;
    sfx.GroundSounds = {GroundEntry(GroundType::Asphalt, RollAsphalt.get(), SkidAsphalt.get())};
    sfx.DefaultFrictionClip = Scrape.get();
    // Three frames, not one: an error repeated by per-frame work would raise the count above 1.
    Frames(3, Step);

    EXPECT_EQ(Logged.Count(LogLevel::Error, "[Lonely Sounds] VehicleSFX without VehicleController in parent"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(sfx.Enabled());
    EXPECT_FALSE(sfx.Vehicle);
    EXPECT_FALSE(sfx.UpdateAction.HasSubscribers());
    // Nothing to listen from, nothing to scrape with.
    sfx.AddStudioListiner();
    // Direct calls still reach a disabled component, so both methods must cope with having no
    // vehicle: no listener, no friction entry and no further error.
    sfx.PlayFrictionSound(Contact(Obstacle("Wall", 0, false), Vector3(5, 0, 0)), 5.f);
    EXPECT_EQ(CurrentScene().FindAll<engine::AudioListener>(true).size(), 0u);
    EXPECT_TRUE(sfx.FrictionSounds.empty());
    EXPECT_EQ(Logged.Errors(), 1);
}

// Hits need the one-shot source, scrapes need the friction source, and per-frame work is needed as
// soon as there are wheel or friction sources to fade. One-shots alone leave the update action
// without subscribers.
TEST_F(VehicleSFXTest, StartWiresOnlyTheFeaturesWhoseSourcesAreSetAndActive) {
    struct Case {
        const char* Name;
        std::function<void(TestSounds&)> Configure;
        bool Hits, Scrapes, PerFrame;
    };
    const Case cases[] = {
        {"every source", {}, true, true, true},
        {"no source",
         [](TestSounds& s) { s.Sfx->WheelsEffectSourceRef = s.Sfx->FrictionEffectSourceRef = s.Sfx->OtherEffectsSource = nullptr; },
         false, false, false},
        {"one-shots only", [](TestSounds& s) { s.Sfx->WheelsEffectSourceRef = s.Sfx->FrictionEffectSourceRef = nullptr; }, true,
         false, false},
        {"wheels only", [](TestSounds& s) { s.Sfx->FrictionEffectSourceRef = s.Sfx->OtherEffectsSource = nullptr; }, false, false,
         true},
        {"scrapes only", [](TestSounds& s) { s.Sfx->WheelsEffectSourceRef = s.Sfx->OtherEffectsSource = nullptr; }, false, true,
         true},
        {"sources on inactive objects",
         [](TestSounds& s) {
             // The references stay set here and just the objects are switched off, which must
             // count the same as having no source.
             for (AudioSource* source : {s.Wheels, s.Friction, s.Other}) source->GetObject().SetActive(false);
         },
         false, false, false},
    };
    float x = -30.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        // The increment comes before use, so the six cars stand 8 m apart at x from -22 to 18 and
        // do not touch one another.
        game::CarController& car = ParkedCar(Vector3(x += 8.f, 0.05f, 0));
        TestSounds sounds = AddSounds(car, item.Configure);
        Frames(1, Step);
        EXPECT_TRUE(sounds.Sfx->HasStarted());
        EXPECT_EQ(car.CollisionAction.HasSubscribers(), item.Hits);
        EXPECT_EQ(car.CollisionStayAction.HasSubscribers(), item.Scrapes);
        EXPECT_EQ(sounds.Sfx->UpdateAction.HasSubscribers(), item.PerFrame);
        // Wiring scrapes registers exactly one entry, for the friction source's own clip. Without
        // the wiring the map stays empty.
        EXPECT_EQ(sounds.Sfx->FrictionSounds.size(), item.Scrapes ? 1u : 0u);
        // Wired once: sources turned on later stay unheard.
        for (AudioSource* source : {sounds.Wheels, sounds.Friction, sounds.Other}) source->GetObject().SetActive(true);
        Frames(2, Step);
        EXPECT_EQ(car.CollisionAction.HasSubscribers(), item.Hits);
        EXPECT_EQ(sounds.Sfx->UpdateAction.HasSubscribers(), item.PerFrame);
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// The ground of the reference source is found by looking its clip up among the ground entries. A
// match makes that source the voice of the ground, and without a match no wheel sound exists yet.
TEST_F(VehicleSFXTest, TheWheelReferenceSourceVoicesTheGroundOfItsClip) {
    struct Case {
        const char* Name;
        const engine::AudioClip* Clip;
        bool PlayOnAwake;
        int Entries;
        GroundType Ground;
    };
    // Ground is compared just for the cases with one entry. In the others Default merely fills the
    // field.
    const Case cases[] = {
        {"sand clip", RollSand.get(), true, 1, GroundType::Sand},
        {"asphalt clip", RollAsphalt.get(), false, 1, GroundType::Asphalt},
        {"a clip of no entry", Scrape.get(), false, 0, GroundType::Default},
        {"no clip", nullptr, true, 0, GroundType::Default},
    };
    float x = -30.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        game::CarController& car = ParkedCar(Vector3(x += 8.f, 0.05f, 0));
        TestSounds sounds = AddSounds(car, [&](TestSounds& s) {
            s.Wheels->Clip = const_cast<engine::AudioClip*>(item.Clip);
            s.Wheels->PlayOnAwake = item.PlayOnAwake;
            // A level other than zero, so that the check after start-up proves the volume was
            // reset and was not zero to begin with.
            s.Wheels->Volume = 0.8f;
        });
        // Before start-up the source behaves as plain engine audio: it is already playing if it
        // has a clip and plays on awake.
        EXPECT_EQ(sounds.Wheels->IsPlaying(), item.PlayOnAwake && item.Clip != nullptr);
        CurrentScene().RunStarts(); // the set-up alone, before any frame's work
        EXPECT_EQ(sounds.Wheels->Volume, 0.f);
        ASSERT_EQ(sounds.Sfx->WheelSounds.size(), static_cast<std::size_t>(item.Entries));
        if (item.Entries == 1) {
            EXPECT_EQ(sounds.Sfx->WheelSounds.begin()->first, item.Ground);
            EXPECT_EQ(sounds.Sfx->WheelSounds.begin()->second->Source.Get(), sounds.Wheels);
        }
        if (item.Clip == nullptr) {
            EXPECT_FALSE(sounds.Wheels->IsPlaying());
        }
    }
}

// Pins the rule that turns speed and slip into clip, volume and pitch. From a slip of 0.9 the skid
// clip replaces the roll clip.
TEST_F(VehicleSFXTest, WheelSoundsRollOrSkidWithTheSlipOfTheirGround) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    float speed = 15.f; // half of full level
    float slip = 0.f;
    Hold(car, &speed, &slip, &Asphalt);
    struct Case {
        float Speed, Slip;
        const engine::AudioClip* Clip;
        float Volume;
    };
    // Rolling volume is speed over 30, capped at 1: 15 gives 0.5, 3 gives 0.1 and 45 gives 1.
    // Skidding ignores speed and takes slip minus 0.5, capped at 1: 0.95 gives 0.45, 0.9 gives 0.4
    // and 1.7 gives 1. The slips 0.89 and 0.9 stand on either side of the switch.
    const Case cases[] = {
        {15.f, 0.5f, RollAsphalt.get(), 0.5f},  {15.f, 0.89f, RollAsphalt.get(), 0.5f},
        {15.f, 0.95f, SkidAsphalt.get(), 0.45f}, {15.f, 0.9f, SkidAsphalt.get(), 0.4f},
        {6.f, 1.7f, SkidAsphalt.get(), 1.f},     {45.f, 0.f, RollAsphalt.get(), 1.f},
        {3.f, 0.2f, RollAsphalt.get(), 0.1f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE("speed " + std::to_string(item.Speed) + ", slip " + std::to_string(item.Slip));
        speed = item.Speed;
        slip = item.Slip;
        // Each step covers a fifth of the remaining gap, so after 60 steps about 1.5e-6 of it is
        // left, far inside the 1e-4 tolerance below.
        Frames(60, Step); // 0.8^60 of the way left
        ASSERT_EQ(sounds.Sfx->WheelSounds.size(), 1u);
        AudioSource& source = *sounds.Sfx->WheelSounds.at(GroundType::Asphalt)->Source;
        EXPECT_EQ(&source, sounds.Wheels);
        EXPECT_EQ(source.Clip.Get(), item.Clip);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_NEAR(source.Volume, item.Volume, 1e-4f);
        // Pitch follows the current, smoothed volume and not the target: a level of 0.5 gives 0.95
        // and full level gives 1.2.
        EXPECT_FLOAT_EQ(source.Pitch, 0.7f + 0.5f * source.Volume);
    }
    // The highest slip of the wheels on a ground decides.
    PinOf(car).Apply = [&] {
        car.CurrentSpeed = 15.f;
        for (auto& wheel : car.Wheels) wheel->SlipNormalized = 0.2f;
        car.Wheels[3]->SlipNormalized = 0.95f;
    };
    Frames(60, Step);
    EXPECT_EQ(sounds.Wheels->Clip.Get(), SkidAsphalt.get());
    EXPECT_NEAR(sounds.Wheels->Volume, 0.45f, 1e-4f);
}

// A target of zero is reached by two routes, no speed or no living wheel, and both must fade the
// source gradually and then stop it.
TEST_F(VehicleSFXTest, WheelSoundsFadeOutAndStopWhenNoWheelRolls) {
    struct Case {
        const char* Name;
        float Speed;
        bool WheelsDead;
    };
    const Case cases[] = {{"a car standing still", 0.f, false}, {"every wheel dead", 15.f, true}};
    float x = -20.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        game::CarController& car = ParkedCar(Vector3(x += 10.f, 0.05f, 0));
        TestSounds sounds = AddSounds(car);
        float speed = 15.f;
        float slip = 0.f;
        Hold(car, &speed, &slip, &Asphalt);
        Frames(1, Step);
        // The first frame moves a tenth of a second's worth (10 x 0.02 s) of the way.
        EXPECT_FLOAT_EQ(sounds.Wheels->Volume, 0.5f * 0.2f);
        Frames(60, Step);
        ASSERT_TRUE(sounds.Wheels->IsPlaying());
        ASSERT_NEAR(sounds.Wheels->Volume, 0.5f, 1e-4f);

        speed = item.Speed;
        // The speed stays pinned at 15 in this case, so the dead wheels by themselves must silence
        // the ground.
        if (item.WheelsDead) {
            for (auto& wheel : car.Wheels) wheel->Health = 0;
        }
        float volume = sounds.Wheels->Volume;
        int frames = 0;
        // The limit of 1000 frames ends the loop if the source never stops. Going from 0.5 down to
        // the stopping level at a factor of 0.8 a frame takes roughly 450 frames, about 9 s.
        while (sounds.Wheels->IsPlaying() && frames < 1000) {
            Frames(1, Step);
            ++frames;
            // Calculated from the volume just read, not from the starting one, so rounding does
            // not build up over hundreds of frames.
            const float expected = volume + (0.f - volume) * (10.f * Step);
            EXPECT_FLOAT_EQ(sounds.Wheels->Volume, expected) << "frame " << frames;
            volume = sounds.Wheels->Volume;
            // A fading source keeps playing, ever quieter, until its level has decayed to zero.
            if (!engine::math::Approximately(volume, 0.f)) {
                ASSERT_TRUE(sounds.Wheels->IsPlaying()) << "frame " << frames;
            }
        }
        EXPECT_FALSE(sounds.Wheels->IsPlaying());
        EXPECT_GT(frames, 100); // seconds of fading, not a cut
        // The tolerance is a few of the smallest float steps, not exact zero. So close to zero a
        // fifth of the value can round to nothing, and the fade would then stand still just above
        // it.
        EXPECT_LT(std::fabs(sounds.Wheels->Volume), 8 * std::numeric_limits<float>::denorm_min());
        EXPECT_FLOAT_EQ(sounds.Wheels->Pitch, 0.7f);
        // Once stopped, the source must stay stopped: with the target still zero, later frames
        // have no reason to start it again.
        Frames(5, Step);
        EXPECT_FALSE(sounds.Wheels->IsPlaying());
    }
}

// WheelSounds maps a ground to an entry of GroundSounds. A second ground that has an entry brings
// a new source on the same object, and a ground without one is mapped to the first entry.
TEST_F(VehicleSFXTest, EachGroundGetsItsOwnSourceAndAGroundWithoutAnEntrySharesTheFirst) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [](TestSounds& s) {
        s.Wheels->PlayOnAwake = true;
        s.Wheels->SpatialBlend = 0.7f;
        // Loop and pitch get unusual values so that a full copy of the source would show up below.
        // The added source must come out without looping.
        s.Wheels->Loop = true;
        s.Wheels->Pitch = 1.3f;
    });
    const game::GroundConfig* left = &Sand;
    const game::GroundConfig* right = &Asphalt;
    // Captures left and right by reference, so assigning another ground to either pointer later
    // moves the wheels onto it from the next step. Wheels 0 and 2 use left, 1 and 3 use right.
    PinOf(car).Apply = [&] {
        car.CurrentSpeed = 15.f;
        for (int i = 0; i < 4; ++i) {
            car.Wheels[static_cast<std::size_t>(i)]->SlipNormalized = 0.f;
            car.Wheels[static_cast<std::size_t>(i)]->SetCurrentGroundConfig(i % 2 == 0 ? left : right);
        }
    };
    Frames(60, Step);
    ASSERT_EQ(sounds.Sfx->WheelSounds.size(), 2u);
    game::GroundSound& asphalt = *sounds.Sfx->WheelSounds.at(GroundType::Asphalt);
    game::GroundSound& sand = *sounds.Sfx->WheelSounds.at(GroundType::Sand);
    // The map holds the addresses of list elements, not copies. Anything that moves the elements
    // of GroundSounds while the map is in use would break these links.
    EXPECT_EQ(&asphalt, &sounds.Sfx->GroundSounds[0]);
    EXPECT_EQ(&sand, &sounds.Sfx->GroundSounds[1]);
    EXPECT_EQ(asphalt.Source.Get(), sounds.Wheels);
    ASSERT_TRUE(sand.Source);
    AudioSource& added = *sand.Source;
    EXPECT_NE(&added, sounds.Wheels);
    EXPECT_EQ(&added.GetObject(), &sounds.Wheels->GetObject());
    // The added source copies play on awake and spatial blend only.
    EXPECT_TRUE(added.PlayOnAwake);
    EXPECT_EQ(added.SpatialBlend, 0.7f);
    EXPECT_FALSE(added.Loop);
    EXPECT_EQ(added.Clip.Get(), RollSand.get());
    for (AudioSource* source : {sounds.Wheels, &added}) {
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_NEAR(source->Volume, 0.5f, 1e-4f);
    }
    // Not looping: the sand clip ends after its second and starts again while audible.
    int restarts = 0, silentFrames = 0, longestSilence = 0;
    // 75 steps make 1.5 s, long enough to cross one end of the clip. A restart shows as the play
    // position jumping back, and last is updated just while the source plays so that a silent
    // frame is not mistaken for one. One silent frame is allowed, as the restart comes with the
    // next update.
    for (float last = added.Time(), i = 0; i < 75; ++i) {
        Frames(1, Step);
        silentFrames = added.IsPlaying() ? 0 : silentFrames + 1;
        longestSilence = std::max(longestSilence, silentFrames);
        if (added.IsPlaying() && added.Time() < last) ++restarts;
        if (added.IsPlaying()) last = added.Time();
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_LE(longestSilence, 1);

    // Gravel has no entry: it is voiced by the first one, asphalt, on asphalt's source.
    left = &Gravel;
    Frames(60, Step);
    // Three grounds are known now, but gravel and asphalt lead to the same entry, so there are
    // still two sources.
    ASSERT_EQ(sounds.Sfx->WheelSounds.size(), 3u);
    EXPECT_EQ(sounds.Sfx->WheelSounds.at(GroundType::Gravel), &asphalt);
    EXPECT_EQ(asphalt.Source.Get(), sounds.Wheels);
    EXPECT_EQ(SourcesOn(*sounds.Wheels), 2);
    EXPECT_NEAR(sounds.Wheels->Volume, 0.5f, 1e-4f);
    // No wheel touches sand since the switch, so its source has had 60 steps of decay from 0.5 and
    // is close to silence.
    EXPECT_NEAR(added.Volume, 0.5f * std::pow(0.8f, 60.f), 1e-5f);
    // Every wheel on gravel alone: the shared entry still rolls at the speed's level.
    right = &Gravel;
    Frames(60, Step);
    // The asphalt key has no wheel left while the gravel key has four, and both lead to one
    // source. If each key moved the volume in turn, the empty one would pull it back towards zero
    // and it would settle below 0.5.
    EXPECT_NEAR(sounds.Wheels->Volume, 0.5f, 1e-4f);
    EXPECT_EQ(SourcesOn(*sounds.Wheels), 2);
}

// The wheel with the largest compression change is picked first, then its force selects the level.
// Wheel and friction sources are removed so that the output carries nothing but the knocks.
TEST_F(VehicleSFXTest, SuspensionKnocksPickTheHardestLevelReachedOncePerClipAndGuard) {
    UseAudio(engine::AudioOutput::Loopback);
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [](TestSounds& s) { s.Sfx->WheelsEffectSourceRef = s.Sfx->FrictionEffectSourceRef = nullptr; });
    VehicleSFX& sfx = *sounds.Sfx;
    const float travel = car.Wheels[0]->WheelCollider->SuspensionDistance();
    // Sets the wheels' compression changes for forces (the change times the travel times 10).
    const auto knock = [&](std::vector<float> forces) {
        // Reverses the force formula: with force = change x travel x 10, the change to set is
        // force / (travel x 10). Wheels beyond the given list get zero, which clears what an
        // earlier call left behind.
        for (std::size_t i = 0; i < car.Wheels.size(); ++i) {
            car.Wheels[i]->SuspensionPosDiff = i < forces.size() ? forces[i] / (travel * 10.f) : 0.f;
        }
        // One-shots that have ended drop out of the count, and others may still be sounding, so
        // the result is the difference made by this one call.
        const int before = sounds.Other->OneShotCount();
        sfx.OnFixedUpdate();
        return sounds.Other->OneShotCount() - before;
    };

    // Settling after the level load: no knock.
    Frames(10, Step);
    EXPECT_EQ(knock({0.9f}), 0);
    Frames(20, Step);
    ASSERT_GE(engine::Time::TimeSinceSceneLoad(), VehicleSFX::SuspensionSettleTime);

    struct Case {
        const char* Name;
        std::vector<float> Forces;
        const engine::AudioClip* Clip; // null: no knock
        float Volume;
    };
    // The largest force counts, whichever wheel it is on: 0.1 and 0.3 give the low knock, and 0.65
    // on the third wheel gives the high one. A force of exactly 0.4 already belongs to medium.
    const Case cases[] = {
        {"below the low threshold", {0.15f, 0.1f}, nullptr, 0},
        {"low", {0.1f, 0.3f}, KnockLow.get(), 0.7f},
        {"exactly medium", {0.4f}, KnockMedium.get(), 0.8f},
        {"high", {0.2f, 0.1f, 0.65f}, KnockHigh.get(), 1.f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        Frames(30, Step); // past the repeat guard and the previous knock's clip
        const float now = static_cast<float>(engine::Time::TimeSinceSceneLoad());
        ASSERT_EQ(knock(item.Forces), item.Clip ? 1 : 0);
        if (item.Clip == nullptr) continue;
        // Exact equality holds because no frame passes between reading the clock and the call.
        EXPECT_EQ(sfx.LastPlaySoundTime.at(item.Clip), now);
        EXPECT_NEAR(LevelOfOutput(), item.Volume, 0.02);
    }

    // Within MinTimeBetweenSuspensionSounds the same clip is not repeated, and no lower level
    // stands in; another clip is free to play.
    Frames(5, Step);
    EXPECT_EQ(knock({0.7f}), 0);
    EXPECT_EQ(knock({0.45f}), 1);
    Frames(6, Step);
    EXPECT_EQ(knock({0.7f}), 1);

    // A dead wheel does not knock; of equal changes the earliest wheel counts.
    Frames(30, Step);
    car.Wheels[0]->Health = 0;
    // Wheel 0 has the larger change but is dead, so wheel 1 decides with 0.25 and the low clip
    // plays.
    EXPECT_EQ(knock({0.9f, 0.25f}), 1);
    EXPECT_EQ(sfx.LastPlaySoundTime.at(KnockLow.get()), static_cast<float>(engine::Time::TimeSinceSceneLoad()));
    car.Wheels[0]->Health = 100;
    Frames(30, Step);
    // Wheels 0 and 2 get the same compression change, but with three times the travel wheel 2's
    // force is 0.75 instead of 0.25. Hearing the low clip shows that wheels are compared by their
    // change and not by force, and that a tie keeps the earlier wheel.
    car.Wheels[2]->WheelCollider->SetSuspensionDistance(travel * 3.f);
    EXPECT_EQ(knock({0.25f, 0.f, 0.25f}), 1); // wheel 2 alone would reach high
    EXPECT_EQ(sfx.LastPlaySoundTime.at(KnockLow.get()), static_cast<float>(engine::Time::TimeSinceSceneLoad()));

    // A level without a clip gives way to the next one down.
    Frames(30, Step);
    // Falling back applies to a level with no clip at all, unlike the guard above, which blocks
    // the knock without a substitute.
    sfx.HighSuspensionClip = nullptr;
    EXPECT_EQ(knock({0.9f}), 1);
    EXPECT_EQ(sfx.LastPlaySoundTime.at(KnockMedium.get()), static_cast<float>(engine::Time::TimeSinceSceneLoad()));
    sfx.LowSuspensionClip = sfx.MediumSuspensionClip = nullptr;
    Frames(30, Step);
    EXPECT_EQ(knock({0.9f}), 0);
}

// Events are tried in list order, and both the layer and the speed must fit. The lower bound
// belongs to the range and the upper one does not.
TEST_F(VehicleSFXTest, HitClipsComeFromTheFirstMatchingEvent) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [&](TestSounds& s) {
        s.Sfx->CollisionEvents = {Event(HitLight.get(), LayerMask::Of(8), 0, 10), Event(KnockHigh.get(), LayerMask::Of(8), 10, Inf),
                                  Event(KnockMedium.get(), LayerMask::All(), 5, 15)};
        s.Sfx->DefaultMagnitudeDivider = 25;
    });
    struct Case {
        int Layer;
        float Magnitude;
        const engine::AudioClip* Clip;
        float Divider;
    };
    // Layer 8 at 10 leaves the first event, whose end is excluded, and takes the second although
    // the third covers 5 to 15 as well. Layer 0 at 4 or 15 fits no event and gets the default clip
    // with 25. A matching event supplies its upper bound as divider, except for the endless one,
    // which gives 25 too.
    const Case cases[] = {
        {8, 3, HitLight.get(), 10},    {8, 0, HitLight.get(), 10},  {8, 10, KnockHigh.get(), 25},
        {8, 99, KnockHigh.get(), 25},  {0, 4, Hit.get(), 25},       {0, 5, KnockMedium.get(), 15},
        {0, 14.9f, KnockMedium.get(), 15}, {0, 15, Hit.get(), 25},  {9, 7, KnockMedium.get(), 15},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE("layer " + std::to_string(item.Layer) + " at " + std::to_string(item.Magnitude));
        // Starts at a value no case expects, so a path that forgot to write the divider would
        // fail.
        float divider = -1;
        EXPECT_EQ(sounds.Sfx->GetClipForCollision(item.Layer, item.Magnitude, divider), item.Clip);
        EXPECT_EQ(divider, item.Divider);
    }
}

// Measures the loudness of hits. Volume is impact speed over divider, capped at 1, and for an
// obstacle with a rigidbody the impact speed comes from the two velocities.
TEST_F(VehicleSFXTest, HitsPlayAtTheImpactSpeedOverTheDivider) {
    UseAudio(engine::AudioOutput::Loopback);
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [](TestSounds& s) { s.Sfx->WheelsEffectSourceRef = s.Sfx->FrictionEffectSourceRef = nullptr; });
    VehicleSFX& sfx = *sounds.Sfx;
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    engine::BoxCollider& crate = Obstacle("Crate", 3, true);
    engine::BoxCollider& post = Obstacle("Post", 8, false);
    Frames(40, Step);
    // An unseen car makes no hit sound, so without this condition the cases below would fail for
    // an unrelated reason.
    ASSERT_TRUE(car.VehicleIsVisible());

    struct Case {
        const char* Name;
        std::function<void()> Configure;
        engine::Collider* Other;
        Vector3 Relative, CarVelocity, OtherVelocity;
        float Volume;
    };
    // The default divider works out as 20: 10/20 is 0.5, and (-15, 0, -20) has length 25, so 25/20
    // is capped at 1. For the crate the 40 in the contact is ignored and 2 - (-4) = 6 gives 0.3. A
    // divider of 80 is held to 40, so 10/40 is 0.25, and the event ending at 8 gives 2/8, again
    // 0.25.
    const Case cases[] = {
        {"10 m/s, default clip", [] {}, &wall, Vector3(0, 0, -10), Vector3(0), Vector3(0), 0.5f},
        {"25 m/s, default clip", [] {}, &wall, Vector3(-15, 0, -20), Vector3(0), Vector3(0), 1.f},
        {"a body: the bodies' velocities count", [] {}, &crate, Vector3(0, 0, -40), Vector3(0, 0, 2), Vector3(0, 0, -4), 0.3f},
        {"a divider beyond 40 counts as 40", [&] { sfx.DefaultMagnitudeDivider = 80; }, &wall, Vector3(0, 0, 10), Vector3(0),
         Vector3(0), 0.25f},
        {"an event's upper bound is its divider",
         [&] { sfx.CollisionEvents = {Event(HitLight.get(), LayerMask::Of(8), 0, 8)}; }, &post, Vector3(2, 0, 0), Vector3(0),
         Vector3(0), 0.25f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        // Changes pile up from case to case: the divider of 80 is still set in the last one, where
        // the event's own bound takes precedence. Reordering the cases can change their results.
        item.Configure();
        Frames(30, Step); // the previous hit has ended
        // The velocity exists just for the length of the call. It is cleared before another frame
        // runs, so the car stays where it was parked.
        car.RB->SetVelocity(item.CarVelocity);
        if (auto* body = item.Other->GetComponentInParent<engine::Rigidbody>()) body->SetVelocity(item.OtherVelocity);
        sfx.PlayCollisionSound(&car, Contact(*item.Other, item.Relative));
        car.RB->SetVelocity(Vector3(0));
        EXPECT_EQ(sounds.Other->OneShotCount(), 1);
        EXPECT_EQ(sfx.LastCollisionTime, static_cast<float>(engine::Time::GameTime()));
        EXPECT_NEAR(LevelOfOutput(), item.Volume, 0.02);
    }

    // Nobody sees the car: no hit.
    for (auto* camera : CurrentScene().FindAll<engine::Camera>()) camera->GetObject().SetActive(false);
    Frames(30, Step);
    ASSERT_FALSE(car.VehicleIsVisible());
    sfx.PlayCollisionSound(&car, Contact(wall, Vector3(0, 0, 10)));
    EXPECT_EQ(sounds.Other->OneShotCount(), 0);
}

// The guard runs from the last hit that was heard. A suppressed hit leaves LastCollisionTime
// alone, so a quick series of contacts cannot push the next sound back.
TEST_F(VehicleSFXTest, TwoHitsCloserThanTheGuardMakeOneSound) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    Frames(40, Step);
    const auto hit = [&] { sounds.Sfx->PlayCollisionSound(&car, Contact(wall, Vector3(0, 0, 12))); };
    hit();
    const float first = sounds.Sfx->LastCollisionTime;
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
    Frames(1, 0.05f);
    hit();
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
    EXPECT_EQ(sounds.Sfx->LastCollisionTime, first);
    Frames(1, 0.06f); // 0.11 s after the first
    hit();
    EXPECT_EQ(sounds.Other->OneShotCount(), 2);
    EXPECT_GT(sounds.Sfx->LastCollisionTime, first);
}

// Runs the whole path from physics contact to one-shot, with no handler called by the test.
TEST_F(VehicleSFXTest, DrivingIntoAWallIsHeardOnce) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0, 1, 30));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(20, 2, 1));
    Driver().Entries = {Throttle(0.5f, 1)};
    const float took = RunUntil([&] { return sounds.Other->OneShotCount() > 0; }, 8.f);
    ASSERT_LT(took, 8.f) << "no hit heard";
    // The wall's near face is at z 29.5 and the car's centre stops short of it by its front half.
    // A one-shot heard before z 25 would have come from something else.
    EXPECT_GT(car.GetTransform().Position().z, 25.f); // at the wall, not the landing on the pad
    Frames(3, Step);
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
}

// The scrape counterpart of the wall test: steering presses the car against a long wall until the
// physics contacts themselves start the friction source.
TEST_F(VehicleSFXTest, DrivingAlongAWallScrapes) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    // A width of 1 m puts the near face at x 2, and the length of 70 m covers z from -10 to 60, so
    // the car does not run out of wall within the time limit.
    wall.GetTransform().SetPosition(Vector3(2.5f, 1, 25));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(1, 2, 70));
    // Steering right into the wall beside the car, then on along it.
    Driver().Entries = {Throttle(0.5f, 0.7f, 0.4f), Throttle(2.5f, 0.7f, 0.15f)};
    const float took = RunUntil([&] { return sounds.Friction->IsPlaying(); }, 8.f);
    ASSERT_LT(took, 8.f) << "no scrape heard, car at x " << car.GetTransform().Position().x;
    EXPECT_GE(car.CurrentSpeed, 1.f);
    EXPECT_GT(car.GetTransform().Position().x, 0.5f);
    // Contact starts the source, but its volume is set by the per-frame work, so one more frame is
    // needed before reading it.
    Frames(1, Step);
    EXPECT_GT(sounds.Friction->Volume, 0.f);
}

// Against a static collider the car's own speed must be at least 1 m/s. Against a body the
// difference of the two velocities must exceed 5 m/s, so a car pushing something along at its own
// pace stays quiet.
TEST_F(VehicleSFXTest, ScrapesSoundAgainstTheStaticWorldAndFastBodiesOnly) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    VehicleSFX& sfx = *sounds.Sfx;
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    engine::BoxCollider& trailer = Obstacle("Trailer", 0, true);
    Frames(5, Step);
    struct Case {
        const char* Name;
        engine::Collider* Other;
        float CarSpeed;
        Vector3 CarVelocity, OtherVelocity;
        bool Heard;
    };
    // The trailer cases differ by velocity difference: 10 - 6 is 4, then (-3, 0, 4) has length
    // exactly 5 and is still silent, and 10 - 4 is 6 and is heard. The contact's relative velocity
    // is the same in all six cases, so it cannot be what decides.
    const Case cases[] = {
        {"static wall at 1 m/s", &wall, 1.f, Vector3(0, 0, 1), Vector3(0), true},
        {"static wall at 0.9 m/s", &wall, 0.9f, Vector3(0, 0, 0.9f), Vector3(0), false},
        {"a body 4 m/s apart", &trailer, 10.f, Vector3(0, 0, 10), Vector3(0, 0, 6), false},
        {"a body 5 m/s apart", &trailer, 10.f, Vector3(0, 0, 10), Vector3(3, 0, 6), false},
        {"a body 6 m/s apart", &trailer, 10.f, Vector3(0, 0, 10), Vector3(0, 0, 4), true},
        {"a standing body, the car at 8 m/s", &trailer, 8.f, Vector3(0, 0, 8), Vector3(0), true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        Frames(40, Step); // any earlier scrape has faded and stopped
        ASSERT_FALSE(sounds.Friction->IsPlaying());
        car.CurrentSpeed = item.CarSpeed;
        car.RB->SetVelocity(item.CarVelocity);
        if (auto* body = item.Other->GetComponentInParent<engine::Rigidbody>()) body->SetVelocity(item.OtherVelocity);
        sfx.PlayCollisionStayAction(&car, Contact(*item.Other, Vector3(0, 0, -3)));
        car.RB->SetVelocity(Vector3(0));
        EXPECT_EQ(sounds.Friction->IsPlaying(), item.Heard);
        if (item.Heard) {
            EXPECT_EQ(sfx.FrictionSounds.at(Scrape.get()).LastFrictionTime, static_cast<float>(engine::Time::GameTime()));
            EXPECT_EQ(sfx.CurrentFrictionClip.Get(), Scrape.get());
        }
        // Holds after silent and heard cases alike: the default clip reuses the source registered
        // at start-up.
        EXPECT_EQ(sfx.FrictionSounds.size(), 1u);
    }
}

// Clip choice works as for hits, with a fallback to the default friction clip. A clip heard for
// the first time gets a new source beside the designer's one, and later contacts reuse it.
TEST_F(VehicleSFXTest, ScrapeClipsComeFromTheFirstMatchingEventEachOnASourceOfItsOwn) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [&](TestSounds& s) {
        s.Sfx->FrictionEvents = {Event(ScrapeSoft.get(), LayerMask::Of(4), 0, 3), Event(SkidSand.get(), LayerMask::All(), 2, 6)};
    });
    VehicleSFX& sfx = *sounds.Sfx;
    struct Case {
        int Layer;
        float Magnitude;
        const engine::AudioClip* Clip;
    };
    // Layer 4 at 2.5 fits both events and takes the first. At 3 the first has ended and the second
    // applies. Layer 0 at 6 is past the end of the second, and at 1 before its start, so both get
    // the default scrape.
    for (const Case& item : {Case{4, 0, ScrapeSoft.get()}, Case{4, 2.5f, ScrapeSoft.get()}, Case{4, 3, SkidSand.get()},
                             Case{0, 2.5f, SkidSand.get()}, Case{0, 6, Scrape.get()}, Case{0, 1, Scrape.get()}}) {
        SCOPED_TRACE("layer " + std::to_string(item.Layer) + " at " + std::to_string(item.Magnitude));
        EXPECT_EQ(sfx.GetClipForFriction(item.Layer, item.Magnitude), item.Clip);
    }

    engine::BoxCollider& kerb = Obstacle("Kerb", 4, false);
    Frames(5, Step);
    car.CurrentSpeed = 12.f;
    // Three contacts in a row must add just one source. The expected size of 2 is the default
    // clip's entry plus this one.
    for (int i = 0; i < 3; ++i) sfx.PlayFrictionSound(Contact(kerb, Vector3(0, 0, -2)), 2.f);
    EXPECT_EQ(sfx.CurrentFrictionClip.Get(), ScrapeSoft.get());
    ASSERT_EQ(sfx.FrictionSounds.size(), 2u);
    AudioSource& soft = *sfx.FrictionSounds.at(ScrapeSoft.get()).Source;
    EXPECT_EQ(&soft.GetObject(), &sounds.Friction->GetObject());
    EXPECT_EQ(soft.Clip.Get(), ScrapeSoft.get());
    EXPECT_TRUE(soft.IsPlaying());
    EXPECT_FALSE(sounds.Friction->IsPlaying());
    sfx.PlayFrictionSound(Contact(kerb, Vector3(0, 0, -2)), 4.f);
    EXPECT_EQ(sfx.CurrentFrictionClip.Get(), SkidSand.get());
    EXPECT_EQ(sfx.FrictionSounds.size(), 3u);
    EXPECT_EQ(SourcesOn(*sounds.Friction), 3);
    // Below 1 m/s nothing scrapes, not even on a direct call.
    car.CurrentSpeed = 0.5f;
    // A magnitude of 7 fits no event and would select the default scrape, so the unchanged current
    // clip shows that the call stopped at the speed check.
    sfx.PlayFrictionSound(Contact(kerb, Vector3(0, 0, -2)), 7.f);
    EXPECT_EQ(sfx.CurrentFrictionClip.Get(), SkidSand.get());
    EXPECT_EQ(sfx.FrictionSounds.size(), 3u);
}

// The level has two factors: the car's speed over 30 and the share of PlayFrictionTime still left
// since the last contact. Pitch depends on the speed alone while the scrape lasts.
TEST_F(VehicleSFXTest, AScrapeFadesOverPlayFrictionTimeAfterTheLastContact) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    VehicleSFX& sfx = *sounds.Sfx;
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    float speed = 15.f;
    // The pin is needed because the fade reads the speed anew each frame, and the parked car would
    // otherwise report its real one.
    PinOf(car).Apply = [&] { car.CurrentSpeed = speed; };
    Frames(5, Step);
    sfx.PlayFrictionSound(Contact(wall, Vector3(0, 0, -3)), 3.f);
    const float touched = sfx.FrictionSounds.at(Scrape.get()).LastFrictionTime;
    AudioSource& source = *sounds.Friction;
    int frames = 0;
    while (source.IsPlaying() && frames < 100) {
        Frames(1, Step);
        ++frames;
        const float elapsed = static_cast<float>(engine::Time::GameTime()) - touched;
        // The frame that passes the end of the fade has already stopped the source and zeroed
        // pitch and volume, so the formulas below no longer apply to it. The zeros are checked
        // after the loop.
        if (elapsed > sfx.PlayFrictionTime) break;
        EXPECT_FLOAT_EQ(source.Pitch, 0.4f + 0.8f * 0.5f);
        // At 15 m/s the speed factor is 0.5, so halfway through the fade the volume is 0.25. The
        // pitch stays at 0.4 + 0.8 x 0.5 = 0.8 until the end.
        EXPECT_NEAR(source.Volume, 0.5f * (1.f - elapsed / sfx.PlayFrictionTime), 1e-5f);
    }
    EXPECT_NEAR(frames * Step, sfx.PlayFrictionTime, 2 * Step);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Pitch, 0.f);
    EXPECT_EQ(source.Volume, 0.f);

    // The next contact starts it again at the speed's pitch and level.
    speed = 30.f;
    // Lets the pin write the new speed into the car before the contact is reported.
    Frames(1, Step);
    sfx.PlayFrictionSound(Contact(wall, Vector3(0, 0, -3)), 3.f);
    Frames(1, Step);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Pitch, 1.2f);
    EXPECT_NEAR(source.Volume, 1.f - Step / sfx.PlayFrictionTime, 0.05f);
}

// Each shard type keeps its own last play time on the real-time clock, so types do not block one
// another and a paused game does not hold the guard up.
TEST_F(VehicleSFXTest, GlassBreaksOncePerHalfSecondOfRealTimePerType) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car, [&](TestSounds& s) {
        s.Sfx->EasyShardsClip = Shards.get();
        s.Sfx->MediumShardsClip = HitLight.get();
        s.Sfx->HardShardsClip = Hit.get();
    });
    VehicleSFX& sfx = *sounds.Sfx;
    Frames(1, Step);
    struct Break {
        const char* Name;
        float Wait;      // s of real time before the break
        float TimeScale; // of those frames
        GlassShardsType Type;
        bool Heard;
    };
    // Time adds up over the steps. Easy plays at 0, is refused at 0.2 and 0.4, and plays at 0.6,
    // so refusals do not restart the guard. Hard plays at 0.2 and again at 1.2. By then game time
    // has moved just 0.4 s since its last sound, which would still be too soon, so the pause must
    // have counted.
    const Break steps[] = {
        {"first easy, near start-up", 0.f, 1.f, GlassShardsType::Easy, true},
        {"easy again 0.2 s later", 0.2f, 1.f, GlassShardsType::Easy, false},
        {"medium meanwhile", 0.f, 1.f, GlassShardsType::Medium, true},
        {"hard meanwhile", 0.f, 1.f, GlassShardsType::Hard, true},
        {"none", 0.f, 1.f, GlassShardsType::None, false},
        {"an unknown type", 0.f, 1.f, static_cast<GlassShardsType>(7), false},
        {"easy 0.4 s after the last", 0.2f, 1.f, GlassShardsType::Easy, false},
        {"easy 0.6 s after the last", 0.2f, 1.f, GlassShardsType::Easy, true},
        {"hard after 0.6 s of real time with the game paused", 0.6f, 0.f, GlassShardsType::Hard, true},
        {"medium again in the same frame", 0.f, 0.f, GlassShardsType::Medium, true},
        {"medium right after", 0.f, 0.f, GlassShardsType::Medium, false},
    };
    for (const Break& step : steps) {
        SCOPED_TRACE(step.Name);
        engine::Time::SetTimeScale(step.TimeScale);
        // Rounding guards against a quotient such as 3.99 being cut to 3 frames, which would
        // shorten the wait: 0.2 s must give 4 frames and 0.6 s must give 12.
        if (step.Wait > 0) Frames(static_cast<int>(std::lround(step.Wait / 0.05f)), 0.05f);
        // Counts voices of the whole audio system, because shards do not go through the car's
        // sources and would not show in their one-shot counts.
        const std::size_t voices = Audio().VoiceCount();
        sfx.PlayGlassShards(step.Type, Vector3(1, 2, 3));
        EXPECT_EQ(Audio().VoiceCount(), voices + (step.Heard ? 1u : 0u));
        if (step.Heard) {
            const float now = static_cast<float>(engine::Time::RealTimeSinceStartup());
            const float last = step.Type == GlassShardsType::Easy     ? sfx.EasyLastPlayTime
                               : step.Type == GlassShardsType::Medium ? sfx.MediumLastPlayTime
                                                                      : sfx.HardLastPlayTime;
            EXPECT_EQ(last, now);
        }
    }
    // The time scale is global state, so the pause from the last steps must be undone before
    // anything else runs.
    engine::Time::SetTimeScale(1.f);
    // Shards play from where the glass broke, not from the car's sources.
    EXPECT_EQ(sounds.Other->OneShotCount(), 0);
}

// Adding and removing the listener can be repeated without harm: a second add reuses the component
// and a second remove does nothing. A listener elsewhere in the scene shows which of the two is
// active.
TEST_F(VehicleSFXTest, TheStudioListenerIsAddedEnabledAndRemovedOnTheVehicle) {
    game::CarController& car = ParkedCar();
    engine::SceneObject& cameraListener = CurrentScene().CreateObject("Camera Listener");
    engine::AudioListener& other = cameraListener.AddComponent<engine::AudioListener>();
    VehicleSFX& sfx = *car.GetObject().GetComponentInChildren<VehicleSFX>();
    ASSERT_FALSE(sfx.HasStarted());

    // Before start the vehicle is looked up on demand.
    sfx.AddStudioListiner();
    engine::AudioListener* listener = car.GetComponent<engine::AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(sfx.Vehicle.Get(), &car);
    EXPECT_TRUE(listener->Enabled());
    EXPECT_TRUE(listener->IsActiveListener());
    EXPECT_FALSE(other.IsActiveListener());

    sfx.AddStudioListiner();
    EXPECT_EQ(car.GetObject().GetComponentsInChildren<engine::AudioListener>().size(), 1u);
    // A disabled listener hands its role to the other one. Adding must then switch the existing
    // component back on and not create a second.
    listener->SetEnabled(false);
    EXPECT_TRUE(other.IsActiveListener());
    sfx.AddStudioListiner();
    EXPECT_EQ(car.GetComponent<engine::AudioListener>(), listener);
    EXPECT_TRUE(listener->Enabled());
    EXPECT_TRUE(listener->IsActiveListener());

    sfx.RemoveStudioListiner();
    EXPECT_EQ(car.GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_TRUE(other.IsActiveListener());
    // Lets a frame pass after the removal, so the second remove and the fresh add both work on a
    // vehicle whose old listener is gone.
    Frames(1, Step);
    sfx.RemoveStudioListiner();
    EXPECT_EQ(car.GetComponent<engine::AudioListener>(), nullptr);
    sfx.AddStudioListiner();
    EXPECT_NE(car.GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
}

// The sources sit on objects that outlive the component, so its destruction must stop them
// explicitly or they would go on sounding with nothing left to fade them.
TEST_F(VehicleSFXTest, DestroyingTheSoundsStopsEveryWheelAndScrapeSource) {
    game::CarController& car = ParkedCar();
    TestSounds sounds = AddSounds(car);
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    PinOf(car).Apply = [&] {
        car.CurrentSpeed = 20.f;
        // Two wheels on each ground give two wheel sources, and the scrape below adds the third
        // that the count expects.
        for (std::size_t i = 0; i < car.Wheels.size(); ++i) car.Wheels[i]->SetCurrentGroundConfig(i < 2 ? &Asphalt : &Sand);
    };
    Frames(20, Step);
    sounds.Sfx->PlayFrictionSound(Contact(wall, Vector3(0, 0, 5)), 5.f);
    Frames(1, Step);
    // The pointers are collected beforehand because both maps disappear with the component.
    std::vector<AudioSource*> playing;
    for (auto& [type, sound] : sounds.Sfx->WheelSounds) playing.push_back(sound->Source.Get());
    for (auto& [clip, data] : sounds.Sfx->FrictionSounds) playing.push_back(data.Source.Get());
    ASSERT_EQ(playing.size(), 3u);
    for (AudioSource* source : playing) ASSERT_TRUE(source->IsPlaying());

    CurrentScene().Destroy(*sounds.Sfx);
    Frames(1, Step);
    for (AudioSource* source : playing) EXPECT_FALSE(source->IsPlaying());
    // The car is still pinned at 20 m/s on both grounds, so a leftover update subscription would
    // have reason to start the sources again.
    Frames(5, Step);
    for (AudioSource* source : playing) EXPECT_FALSE(source->IsPlaying());
}

} // namespace
