/*
 * Checks how CarVFX turns a car's state into exhaust, smoke and skid trails. Some tests drive
 * content vehicles on real physics; others park a car, swap its effects for hand-made ones and set
 * the inputs directly. In those, the fields are filled while the effects object sleeps, so the
 * component starts with them in place. The hand-made systems emit nothing by themselves and keep
 * their particles for a long time, which makes ParticleCount a running count of emissions.
 * Complaints land in the fixture's shared log, whose error totals several tests compare exactly.
 */
#include "game/fx/CarVFX.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/data/Prefab.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GroundDetection.h"
#include "game/core/Wheel.h"
#include "game/damage/DamageableObject.h"
#include "tests/game/fx/EffectsFixture.h"

namespace {

using engine::LogLevel;
using engine::ParticleSystem;
using engine::Vector3;
using game::CarVFX;

class CarVFXTest : public fxtest::EffectsFixture {
protected:
    // A live system of the scene, not a prefab's template (which never simulates).
    static bool IsLive(const ParticleSystem* system) {
        // The null test comes first, so a missing system counts as not live instead of being
        // dereferenced.
        return system != nullptr && engine::Prefab::Owning(system->GetObject()) == nullptr;
    }
};

TEST_F(CarVFXTest, EveryDesignerFieldOfTheEffectsLoadsAndSurvivesASaveAndALoad) {
    // Every field the designer sets, none at its default; asleep, so nothing wakes or plays.
    LoadObjects(R"({"name": "Effects", "active": false, "components": [{"type": "CarVFX",
        "MinTimeBetweenCollisions": 0.3, "DefaultCollisionParticles": "#Effects/Sparks",
        "CollisionParticlesList": [{"Particles": "#Effects/Debris", "CollisionLayer": [3], "MinMagnitudeCollision": 2,
                                    "MaxMagnitudeCollision": 9}],
        "TrailRef": "#Effects/Trail", "ExhaustParticles": ["#Effects/Exhaust"], "BackFireParticles": ["#Effects/Flame"],
        "BoostParticles": ["#Effects/Flame", "#Effects/Exhaust"], "EngineHealth75Particles": "#Effects/Smoke",
        "EngineHealth50Particles": "#Effects/Smoke", "EngineHealth25Particles": "#Effects/Fire"}],
      "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}]},
                   {"name": "Debris", "components": [{"type": "ParticleSystem"}]},
                   {"name": "Trail", "components": [{"type": "TrailRenderer"}]},
                   {"name": "Exhaust", "components": [{"type": "ParticleSystem"}]},
                   {"name": "Flame", "components": [{"type": "ParticleSystem"}]},
                   {"name": "Smoke", "components": [{"type": "ParticleSystem"}]},
                   {"name": "Fire", "components": [{"type": "ParticleSystem"}]}]})");
    EXPECT_EQ(Logged.Errors(), 0);
    ExpectSaveAndLoadKeepTheScene();
    // The object was declared inactive, so the search has to include sleeping objects. It runs
    // after the round trip, so the checks below read the scene as it stands then.
    const CarVFX& vfx = *CurrentScene().FindFirst<CarVFX>(true);
    // Gives "none" for a lost reference, so it shows up as a readable name mismatch and not as a
    // null dereference.
    const auto name = [](const engine::Component* component) {
        return component != nullptr ? component->GetObject().Name : std::string("none");
    };
    EXPECT_EQ(vfx.MinTimeBetweenCollisions, 0.3f);
    EXPECT_EQ(name(vfx.DefaultCollisionParticles.Get()), "Sparks");
    ASSERT_EQ(vfx.CollisionParticlesList.size(), 1u);
    EXPECT_EQ(name(vfx.CollisionParticlesList[0].Particles.Get()), "Debris");
    // The layer list in the text becomes a bit mask: [3] sets bit 3 alone, which is the value 8.
    EXPECT_EQ(vfx.CollisionParticlesList[0].CollisionLayer.Bits, 1u << 3);
    EXPECT_EQ(vfx.CollisionParticlesList[0].MinMagnitudeCollision, 2.f);
    EXPECT_EQ(vfx.CollisionParticlesList[0].MaxMagnitudeCollision, 9.f);
    EXPECT_EQ(name(vfx.TrailRef.Get()), "Trail");
    // The size is asserted because the next line indexes the second entry. Flame and Exhaust are
    // each named by two lists, so this also covers several references to one object, with the list
    // order kept.
    ASSERT_EQ(vfx.BoostParticles.size(), 2u);
    EXPECT_EQ(name(vfx.BoostParticles[1].Get()), "Exhaust");
    EXPECT_EQ(name(vfx.BackFireParticles.at(0).Get()), "Flame");
    EXPECT_EQ(name(vfx.EngineHealth75Particles.Get()), "Smoke");
    EXPECT_EQ(name(vfx.EngineHealth25Particles.Get()), "Fire");
}

TEST_F(CarVFXTest, ContentVehiclesLoadWithTheirEffectsWired) {
    Runway();
    struct Vehicle {
        const char* Prefab;
        float X;
    };
    // Both vehicles share one scene, 16 m apart, and the first keeps going while the second is
    // spawned and run. The log is not cleared between them.
    for (const Vehicle& vehicle : {Vehicle{"prefabs/Car", -8.f}, Vehicle{"prefabs/Truck", 8.f}}) {
        SCOPED_TRACE(vehicle.Prefab);
        game::CarController& car = Spawn(vehicle.Prefab, Vector3(vehicle.X, 0.05f, 0), {Throttle(0, 1)});
        Run(2.f);
        EXPECT_EQ(Logged.Errors(), 0);

        CarVFX* vfx = car.GetObject().GetComponentInChildren<CarVFX>();
        ASSERT_NE(vfx, nullptr);
        EXPECT_EQ(vfx->GetObject().Name, "Effects");
        EXPECT_TRUE(vfx->Enabled());
        EXPECT_EQ(vfx->Car.Get(), &car);
        ASSERT_TRUE(vfx->TrailRef);
        // The trail is only a template, so its own object has to stay switched off.
        EXPECT_FALSE(vfx->TrailRef->GetObject().ActiveSelf());
        EXPECT_TRUE(IsLive(vfx->DefaultCollisionParticles.Get()));
        ASSERT_FALSE(vfx->CollisionParticlesList.empty());
        for (const auto& entry : vfx->CollisionParticlesList) EXPECT_TRUE(IsLive(entry.Particles.Get()));
        ASSERT_FALSE(vfx->ExhaustParticles.empty());
        // The three lists must be equally long: each pipe has one exhaust, one backfire and one
        // boost system.
        EXPECT_EQ(vfx->BackFireParticles.size(), vfx->ExhaustParticles.size());
        EXPECT_EQ(vfx->BoostParticles.size(), vfx->ExhaustParticles.size());
        for (const auto* list : {&vfx->ExhaustParticles, &vfx->BackFireParticles, &vfx->BoostParticles})
            for (const auto& system : *list) EXPECT_TRUE(IsLive(system.Get()));
        for (const auto* level : {&vfx->EngineHealth75Particles, &vfx->EngineHealth50Particles, &vfx->EngineHealth25Particles}) {
            // Being live and being switched on are separate: an undamaged engine's smoke systems
            // belong to the scene but stay inactive until their level is reached.
            ASSERT_TRUE(IsLive(level->Get()));
            EXPECT_FALSE((*level)->GetObject().ActiveSelf());
        }
        // The pipes blow out of the vehicle: backwards on the car, up on the truck's stacks.
        const engine::Transform& pipe = vfx->ExhaustParticles[0]->GetTransform();
        // Taken into the car's own axes, where z is forward and y is up, so the result does not
        // depend on where the vehicle has driven. A pipe pointing straight back gives (0, 0, -1),
        // a vertical stack gives (0, 1, 0), and both score 1 below. The limit of 0.9 allows a tilt
        // of about 25 degrees.
        const Vector3 out = car.GetTransform().InverseTransformDirection(pipe.Forward());
        EXPECT_GT(std::max(-out.z, out.y), 0.9f);
        // The start and the throttle puffed smoke.
        EXPECT_GT(vfx->ExhaustParticles[0]->ParticleCount(), 0);
    }

    // Every ground record smokes or throws dust from live systems of the ground detection.
    const game::GroundDetection* ground = game::GroundDetection::Instance();
    ASSERT_NE(ground, nullptr);
    for (const game::GroundConfig& record : ground->Configs) {
        SCOPED_TRACE(record.Caption);
        EXPECT_TRUE(IsLive(record.SlipParticles.Get()));
        const bool paved = record.GroundType == game::GroundType::Asphalt || record.GroundType == game::GroundType::Default;
        // The rule is checked both ways: paved ground must have no idle particles, and other
        // ground must have some.
        EXPECT_EQ(record.IdleParticles.Get() != nullptr, !paved);
        if (record.IdleParticles) {
            EXPECT_TRUE(IsLive(record.IdleParticles.Get()));
        }
    }
}

TEST_F(CarVFXTest, AHandBrakeSkidOnRealPhysicsLeavesTrailsOnlyWhileTheWheelsSlide) {
    Runway();
    // Full throttle from the start, then the hand brake at 3 s. The first run ends at 2.9 s, just
    // short of it, so the zero count there covers plain acceleration.
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 0), {Throttle(0, 1), Brake(3.f, 0.f, true)});
    CarVFX* vfx = car.GetObject().GetComponentInChildren<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    Run(2.9f);
    EXPECT_EQ(vfx->ActiveTrailCount(), 0);
    // Locked rear wheels slide: their trails ride on them.
    RunUntil([&] { return vfx->ActiveTrailCount() > 0; }, 2.f);
    // RunUntil also returns when its 2 s are up, so this tells a skid that left trails from a
    // timeout.
    ASSERT_GT(vfx->ActiveTrailCount(), 0);
    // A wheel can have an entry with no trail, so only entries that hold one are required to be
    // slipping.
    for (const auto& [wheel, trail] : vfx->ActiveTrails()) {
        if (trail) {
            EXPECT_TRUE(wheel->HasForwardSlip() || wheel->HasSideSlip());
        }
    }
    // Stopped, nothing slides and the released trails end up in the pool.
    RunUntil([&] { return car.CurrentSpeed < 0.05f; }, 10.f);
    Run(1.f);
    EXPECT_EQ(vfx->ActiveTrailCount(), 0);
    // A released trail still has to fade before it can be reused. The wait is the template's own
    // fade time plus half a second of margin, so it follows the content's tuning.
    Run(vfx->TrailRef->Time + 0.5f);
    EXPECT_FALSE(vfx->FreeTrails.empty());
    // Each child of the effects parent must be a free trail. An unequal count would mean that a
    // trail was lost, or is still out, after the car has stopped.
    EXPECT_EQ(static_cast<int>(vfx->FreeTrails.size()), vfx->ParentForEffects->ChildCount());
}

TEST_F(CarVFXTest, EngineSmokeFollowsTheEngineHealth) {
    game::CarController& car = ParkedCar();
    ParticleSystem *smoke75 = nullptr, *smoke50 = nullptr, *smoke25 = nullptr;
    AddEffects<CarVFX>(car, [&](CarVFX& vfx, engine::Transform& root) {
        smoke75 = &System("Light Smoke", &root);
        smoke50 = &System("Heavy Smoke", &root);
        smoke25 = &System("Fire", &root);
        // System() turns PlayOnAwake off. It goes back on here, before the sleeping root wakes, so
        // that activating a level's object is enough to start its smoke.
        for (ParticleSystem* system : {smoke75, smoke50, smoke25}) system->PlayOnAwake = true;
        vfx.EngineHealth75Particles = smoke75;
        vfx.EngineHealth50Particles = smoke50;
        vfx.EngineHealth25Particles = smoke25;
    });
    // Off until the engine is hurt.
    for (ParticleSystem* system : {smoke75, smoke50, smoke25}) EXPECT_FALSE(system->GetObject().ActiveSelf());

    // The part on round numbers, whatever the content's tuning.
    game::DamageableObject& engine = *car.EngineDamageableObject;
    // Starting from 100, the damage in the table reads directly as percent.
    engine.InitHealth = engine.Health = 100.f;
    // With an infinite limit no hit is cut short, so each row removes its full Damage.
    engine.MaxDamage = std::numeric_limits<float>::infinity();
    struct Row {
        float Damage; // dealt now; a negative value restores the part
        float Percent;
        bool On75, On50, On25;
    };
    // Damage adds up from row to row: 100 - 20 = 80, then 75, 60, 50, 40, 25 and 20, until the
    // last row restores the part. The rows at exactly 0.75, 0.5 and 0.25 show that a threshold
    // belongs to the worse level. Heavy smoke replaces light smoke at 0.5, while fire joins heavy
    // smoke at 0.25.
    for (const Row& row : {Row{20, 0.8f, false, false, false}, Row{5, 0.75f, true, false, false},
                           Row{15, 0.6f, true, false, false}, Row{10, 0.5f, false, true, false},
                           Row{10, 0.4f, false, true, false}, Row{15, 0.25f, false, true, true},
                           Row{5, 0.2f, false, true, true}, Row{-1, 1.f, false, false, false}}) {
        SCOPED_TRACE(row.Percent);
        if (row.Damage >= 0)
            engine.SetDamage(row.Damage);
        else
            engine.RestoreObject();
        // No frame runs between the damage and these checks, so the levels must switch within
        // SetDamage and RestoreObject themselves.
        ASSERT_FLOAT_EQ(engine.HealthPercent, row.Percent);
        EXPECT_EQ(smoke75->GetObject().ActiveSelf(), row.On75);
        EXPECT_EQ(smoke50->GetObject().ActiveSelf(), row.On50);
        EXPECT_EQ(smoke25->GetObject().ActiveSelf(), row.On25);
        // A level that is on smokes by itself.
        for (ParticleSystem* system : {smoke75, smoke50, smoke25})
            EXPECT_EQ(system->IsPlaying(), system->GetObject().ActiveSelf());
    }
}

TEST_F(CarVFXTest, ExhaustPuffsThroughTheSecondHalfOfTheEngineStart) {
    game::CarController& car = ParkedCar();
    ParticleSystem* exhaust = nullptr;
    AddEffects<CarVFX>(car, [&](CarVFX& vfx, engine::Transform& root) {
        exhaust = &System("Exhaust", &root);
        vfx.ExhaustParticles = {exhaust};
    });
    Frames(5, Step);
    // The engine must be off here, or the start below would not be a real start and its timing
    // would mean nothing.
    ASSERT_FALSE(car.EngineIsOn);
    // A start of 2 s puts the halfway point at 1 s, which the runs below bracket at 0.96 s and
    // 1.06 s.
    car.StartEngineDellay = 2.f;
    car.StartEngine();

    // Nothing in the first second, then a puff every frame for about a second.
    Run(0.96f);
    EXPECT_EQ(exhaust->ParticleCount(), 0);
    Run(0.1f);
    EXPECT_GT(exhaust->ParticleCount(), 0);
    Run(1.04f);
    const int puffs = exhaust->ParticleCount();
    // One particle a frame over one second makes 1 / Step puffs. The tolerance of one allows for a
    // frame falling on either side of a boundary.
    EXPECT_NEAR(puffs, static_cast<int>(1.f / Step), 1);
    // The engine runs idle now: no load, no smoke.
    Run(1.f);
    EXPECT_TRUE(car.EngineIsOn);
    // An unchanged total means nothing was emitted in that second, since the particles live far
    // longer than the test.
    EXPECT_EQ(exhaust->ParticleCount(), puffs);
}

TEST_F(CarVFXTest, ExhaustBoostAndBackfireFollowTheEngine) {
    game::CarController& car = ParkedCar();
    std::vector<ParticleSystem*> exhaust, backfire, boost;
    AddEffects<CarVFX>(car, [&](CarVFX& vfx, engine::Transform& root) {
        for (const char* side : {"Left", "Right"}) {
            exhaust.push_back(&System(std::string("Exhaust ") + side, &root));
            backfire.push_back(&System(std::string("Backfire ") + side, &root));
            boost.push_back(&System(std::string("Boost ") + side, &root));
            vfx.ExhaustParticles.emplace_back(exhaust.back());
            vfx.BackFireParticles.emplace_back(backfire.back());
            vfx.BoostParticles.emplace_back(boost.back());
        }
        vfx.ExhaustParticles.emplace_back(nullptr); // a missing system is skipped
    });
    struct Row {
        const char* Name;
        float Load, Acceleration;
        bool Boost;
        int Exhaust, Boosts; // particles per system over 5 frames
    };
    // Returns one count per system, so comparing with a vector of two equal numbers checks both
    // pipes separately and not just their sum.
    const auto count = [](const std::vector<ParticleSystem*>& systems) {
        std::vector<int> counts;
        for (const ParticleSystem* system : systems) counts.push_back(system->ParticleCount());
        return counts;
    };
    // Exhaust depends on load alone and starts at 0.1: 0.09 with full acceleration gives nothing,
    // while 0.1 without acceleration gives one particle a frame, 5 in all. Boost needs both the
    // flag and acceleration, as the last two rows show.
    for (const Row& row : {Row{"idle", 0.09f, 1.f, false, 0, 0}, Row{"loaded", 0.1f, 0.f, false, 5, 0},
                           Row{"boosting", 0.f, 1.f, true, 0, 5}, Row{"boost without throttle", 0.f, 0.f, true, 0, 0}}) {
        SCOPED_TRACE(row.Name);
        // The row is captured by value, because the pin keeps this function after the loop has
        // moved on.
        PinOf(car).Apply = [&car, row] {
            car.EngineLoad = row.Load;
            car.CurrentAcceleration = row.Acceleration;
            car.InBoost = row.Boost;
        };
        Frames(1, Step); // the pin holds from this step's updates on
        // Drops what the settling frame and earlier rows emitted, so that the next five frames are
        // counted from zero.
        for (ParticleSystem* system : exhaust) system->Clear();
        for (ParticleSystem* system : boost) system->Clear();
        Frames(5, Step);
        EXPECT_EQ(count(exhaust), std::vector<int>(2, row.Exhaust));
        EXPECT_EQ(count(boost), std::vector<int>(2, row.Boosts));
    }
    // These systems were never cleared, so zero here covers all the rows: neither load nor boost
    // causes a backfire.
    EXPECT_EQ(count(backfire), std::vector<int>(2, 0));
    engine::SafeInvoke(car.BackFireAction);
    // The action emits one particle per system at once, without waiting for a frame.
    EXPECT_EQ(count(backfire), std::vector<int>(2, 1));
}

TEST_F(CarVFXTest, WithoutACarItLogsAndSwitchesItselfOff) {
    const std::string error = "[Effects] VehicleVFX without VehicleController in parent";
    // No vehicle at all: both creation steps say so.
    engine::SceneObject& lonely = CurrentScene().CreateObject("Effects");
    lonely.SetActive(false);
    CarVFX& orphan = lonely.AddComponent<CarVFX>();
    lonely.SetActive(true);
    EXPECT_EQ(Logged.Count(LogLevel::Error, error), 2);
    // The total equals the count of the expected message, so nothing else was logged as an error.
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_FALSE(orphan.Enabled());

    // A vehicle that is not a car: the car step alone refuses.
    Logged.Clear();
    engine::SceneObject& trailer = SleepingPlainVehicle("Trailer");
    auto& base = *trailer.GetComponent<game::VehicleController>();
    // Created under a sleeping parent, so the component wakes together with the trailer and can
    // find its vehicle.
    engine::SceneObject& effects = CurrentScene().CreateObject("Effects", &trailer.GetTransform());
    CarVFX& vfx = effects.AddComponent<CarVFX>();
    trailer.SetActive(true);
    EXPECT_EQ(Logged.Count(LogLevel::Error, error), 1);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(vfx.Enabled());
    // The general step succeeded and its reference stays set, even though the component has
    // switched itself off.
    EXPECT_EQ(vfx.Vehicle.Get(), &base);
    EXPECT_FALSE(vfx.Car);
}

} // namespace
