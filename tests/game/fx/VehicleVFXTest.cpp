/*
 * Puts VehicleVFX on parked cars in a test scene and checks its skid trails, ground particles and
 * collision effects. Nothing is driven: a lambda pinned to the car writes slip, speed, temperature
 * or ground record into it, Frames or Run lets time pass, and the trails and particles are read
 * back. The lambdas read test locals by reference, so changing a local steers the next frames.
 * Collision effects are reached by invoking the car's actions with hand-built contacts. Particle
 * and collision tests call UntilSeen before they expect output, because an unseen vehicle emits
 * nothing.
 */
#include "game/fx/VehicleVFX.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "game/core/GroundConfig.h"
#include "game/core/GroundDetection.h"
#include "game/core/Wheel.h"
#include "tests/game/fx/EffectsFixture.h"

namespace {

using engine::LayerMask;
using engine::LogLevel;
using engine::ParticleSystem;
using engine::TrailRenderer;
using engine::Vector3;
using game::GroundConfig;
using game::GroundType;
using game::VehicleVFX;

constexpr float Inf = std::numeric_limits<float>::infinity();
// The bracketed part is the name of the object made in the creation test, so the two must be
// changed together or the count drops to 0.
constexpr const char* NoVehicleError = "[Lonely Effects] VehicleVFX without VehicleController in parent";

class VehicleVFXTest : public fxtest::EffectsFixture {
protected:
    // A box far from the car on `layer`; with a free body when `moving`.
    engine::BoxCollider& Obstacle(const std::string& name, int layer, bool moving) {
        engine::SceneObject& object = CurrentScene().CreateObject(name);
        object.SetLayer(layer);
        // The counter lifts each further box by 3: the first sits at y = 0.5, the second at y =
        // 3.5. The boxes need not touch the car, because the tests hand their contacts to the
        // actions directly.
        object.GetTransform().SetPosition(Vector3(30, 0.5f + 3.f * static_cast<float>(_Obstacles++), 50));
        auto& box = object.AddComponent<engine::BoxCollider>();
        if (moving) object.AddComponent<engine::Rigidbody>();
        return box;
    }
    // A contact with `other` at one point, as the car's collision hooks report it.
    static engine::Collision Contact(engine::Collider& other, const Vector3& point, const Vector3& normal,
                                     const Vector3& relativeVelocity) {
        engine::Collision collision;
        collision.Other = &other;
        // Looked up from the collider, so an obstacle made with `moving` brings its body along and
        // a static one has none of its own to report. The lasting-contact test depends on this
        // difference.
        collision.OtherBody = other.GetComponentInParent<engine::Rigidbody>();
        collision.RelativeVelocity = relativeVelocity;
        collision.AddContact(engine::ContactPoint{point, normal, 0.f});
        return collision;
    }
    // Keeps the address of `system`, so the system has to outlive the entry. The range is half
    // open: `min` still matches, `max` no longer does.
    static game::CollissionParticles Entry(ParticleSystem& system, LayerMask layers, float min, float max) {
        game::CollissionParticles entry;
        entry.Particles = &system;
        entry.CollisionLayer = layers;
        entry.MinMagnitudeCollision = min;
        entry.MaxMagnitudeCollision = max;
        return entry;
    }
    // Played since the last Reset: moved off its parking spot and playing.
    static bool PlayedAt(const ParticleSystem& system, const Vector3& point) {
        // Both halves are needed: a system can be playing from an earlier effect elsewhere, and
        // one that has been stopped still stands at its last contact point.
        return system.IsPlaying() && glm::distance(system.GetTransform().Position(), point) < 1e-4f;
    }
    static void Reset(ParticleSystem& system) {
        system.Stop(true, true);
        // Parking it far below the scene keeps an old position from satisfying PlayedAt when the
        // next contact uses the same point.
        system.GetTransform().SetPosition(Vector3(0, -100, 0));
    }

private:
    // Starts at 0 for every test, since GoogleTest builds a new fixture object for each one.
    int _Obstacles = 0;
};

TEST_F(VehicleVFXTest, CreationFindsTheVehicleAndSharesOneHolder) {
    game::CarController& first = ParkedCar();
    game::CarController& second = ParkedCar(Vector3(6, 0.05f, 0));
    // Named before the effects are added, because the names expected of the per-vehicle parents
    // below contain these.
    first.GetObject().Name = "First";
    second.GetObject().Name = "Second";
    VehicleVFX& a = AddEffects<VehicleVFX>(first);
    VehicleVFX& b = AddEffects<VehicleVFX>(second);

    EXPECT_EQ(a.Vehicle.Get(), &first);
    EXPECT_TRUE(a.Enabled() && b.Enabled());
    // The trail template is only copied.
    EXPECT_FALSE(a.TrailRef->GetObject().ActiveSelf());
    ASSERT_TRUE(VehicleVFX::EffectsHolder);
    EXPECT_EQ(VehicleVFX::EffectsHolder->GetObject().Name, "Effects Holder");
    EXPECT_EQ(VehicleVFX::EffectsHolder->Parent(), nullptr);
    EXPECT_EQ(a.ParentForEffects->GetObject().Name, "Effects for First");
    EXPECT_EQ(b.ParentForEffects->GetObject().Name, "Effects for Second");
    EXPECT_EQ(a.ParentForEffects->Parent(), VehicleVFX::EffectsHolder.Get());
    EXPECT_EQ(b.ParentForEffects->Parent(), VehicleVFX::EffectsHolder.Get());
    std::vector<engine::SceneObject*> holders;
    // Comparing the two parents would not reveal a stray extra holder, so the scene roots are
    // counted by name as well.
    for (engine::SceneObject* root : CurrentScene().Roots())
        if (root->Name == "Effects Holder") holders.push_back(root);
    EXPECT_EQ(holders.size(), 1u);
    // One empty entry per wheel.
    ASSERT_EQ(a.ActiveTrails().size(), first.Wheels.size());
    for (const auto& wheel : first.Wheels) {
        // Asserted before the lookup, because at() throws on a missing key. The entry has to exist
        // even while its trail is empty.
        ASSERT_TRUE(a.ActiveTrails().contains(wheel.Get()));
        EXPECT_FALSE(a.ActiveTrails().at(wheel.Get()));
    }
    EXPECT_TRUE(first.CollisionAction.HasSubscribers() && first.CollisionStayAction.HasSubscribers());
    EXPECT_TRUE(first.BeforeResetVehicleAction.HasSubscribers());

    // Without a vehicle above it: one error line, and the component switches itself off.
    engine::SceneObject& lonely = CurrentScene().CreateObject("Lonely Effects");
    lonely.SetActive(false);
    auto& orphan = lonely.AddComponent<VehicleVFX>();
    lonely.SetActive(true);
    EXPECT_EQ(Logged.Count(LogLevel::Error, NoVehicleError), 1);
    EXPECT_FALSE(orphan.Enabled());
    EXPECT_FALSE(orphan.ParentForEffects);
    // Further frames must not repeat the message: the count stays at 1 after three more updates.
    Frames(3, Step);
    EXPECT_EQ(Logged.Count(LogLevel::Error, NoVehicleError), 1);
}

TEST_F(VehicleVFXTest, SkidTrailsDrawOnlyWhileSlippingAndComeBackFromThePool) {
    game::CarController& car = ParkedCar();
    car.IsPlayerVehicle = true;
    VehicleVFX& vfx = AddEffects<VehicleVFX>(car);
    bool slipping = false;
    // `slipping` is captured by reference, so flipping the flag is enough to start or stop the
    // slip on all wheels at the next update. A slip of 1 counts as skidding and 0 does not.
    PinOf(car).Apply = [&] {
        for (auto& wheel : car.Wheels) wheel->CurrentForwardSlip = slipping ? 1.f : 0.f;
    };
    game::Wheel& held = *car.Wheels[3];
    held.StopEmitFX = true; // this wheel never draws
    const auto fxRecord = [] {
        const engine::Telemetry::Record record = engine::Telemetry::Capture();
        // With no "fx" entry an empty record is returned, so the comparison reports a plain
        // mismatch instead of indexing a missing key.
        return record.contains("fx") ? record["fx"] : engine::Telemetry::Record();
    };
    // Counts only trails parked under the vehicle's effects parent. A trail in use hangs on its
    // wheel and is not included, so 0 can mean either that none were made or that all are in use.
    const auto copies = [&] { return vfx.ParentForEffects->ChildCount(); };

    Frames(20, Step);
    // Twenty frames without slip make no copies at all: trails are created on demand, not in
    // advance.
    EXPECT_EQ(vfx.ActiveTrailCount(), 0);
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(fxRecord(), (engine::Telemetry::Record{{"trails_active", 0}, {"trails_pooled", 0}}));

    // Slipping: each drawing wheel gets a trail of its own, riding on the wheel.
    slipping = true;
    Frames(2, Step);
    // Three rather than four, because the wheel with StopEmitFX set is skipped even though it
    // slips like the others.
    ASSERT_EQ(vfx.ActiveTrailCount(), 3);
    EXPECT_FALSE(vfx.ActiveTrails().at(&held));
    // Remembers which trail objects were handed out. As a set it also proves that no two wheels
    // share one, since a shared trail would leave fewer than three entries.
    std::set<TrailRenderer*> first;
    for (int i = 0; i < 3; ++i) {
        game::Wheel& wheel = *car.Wheels[i];
        TrailRenderer* trail = vfx.ActiveTrails().at(&wheel).Get();
        ASSERT_NE(trail, nullptr);
        first.insert(trail);
        EXPECT_TRUE(trail->GetObject().ActiveInHierarchy());
        EXPECT_EQ(trail->GetTransform().Parent(), &wheel.GetTransform());
        // 5 cm above the bottom of the visual wheel.
        const Vector3 bottom = wheel.WheelView->Position() - wheel.GetTransform().Up() * wheel.Radius();
        EXPECT_NEAR(glm::distance(trail->GetTransform().Position(), bottom + wheel.GetTransform().Up() * 0.05f), 0.f,
                    0.01f);
    }
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(copies(), 0); // on the wheels now
    EXPECT_EQ(fxRecord(), (engine::Telemetry::Record{{"trails_active", 3}, {"trails_pooled", 0}}));

    // Stopping: the trails stay where they were drawn and fade before they are pooled.
    slipping = false;
    Frames(1, Step);
    EXPECT_EQ(vfx.ActiveTrailCount(), 0);
    EXPECT_EQ(copies(), 3);
    // A released trail passes through a middle state: back under the effects parent and still
    // active, but not yet free. Handing it out now would pull a mark that is still fading off the
    // ground.
    EXPECT_TRUE(vfx.FreeTrails.empty());
    for (TrailRenderer* trail : first) EXPECT_TRUE(trail->GetObject().ActiveInHierarchy());
    // The extra 0.04 s carries the run past the end of the fade, so the check does not sit exactly
    // on the boundary.
    Run(TrailFadeTime + 0.04f);
    EXPECT_EQ(vfx.FreeTrails.size(), 3u);
    for (TrailRenderer* trail : first) {
        EXPECT_FALSE(trail->GetObject().ActiveSelf());
        // The points must be gone before reuse, or the next skid would be joined to the old mark
        // by a line.
        EXPECT_EQ(trail->PositionCount(), 0);
    }
    EXPECT_EQ(fxRecord(), (engine::Telemetry::Record{{"trails_active", 0}, {"trails_pooled", 3}}));

    // Slipping again takes the same objects from the pool; no new copy is made.
    slipping = true;
    Frames(1, Step);
    std::set<TrailRenderer*> second;
    for (const auto& [wheel, trail] : vfx.ActiveTrails())
        if (trail) second.insert(trail.Get());
    // Compared as sets, because it does not matter which wheel gets which pooled trail, only that
    // no new object appears.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(vfx.FreeTrails.empty());
    EXPECT_EQ(copies(), 0);

    // A reset releases every trail at once.
    engine::SafeInvoke(car.BeforeResetVehicleAction);
    // Checked before any frame runs, so the release has to happen inside the reset callback and
    // not in a later update.
    EXPECT_EQ(vfx.ActiveTrailCount(), 0);
    EXPECT_EQ(copies(), 3);
    // Switched off before time passes; the wheels would otherwise still be slipping and take
    // trails out of the pool again.
    slipping = false;
    Run(TrailFadeTime + 0.04f);
    EXPECT_EQ(vfx.FreeTrails.size(), 3u);
    EXPECT_EQ(copies(), 3);

    // Only the player's vehicle writes the record.
    car.IsPlayerVehicle = false;
    // No frame runs after the flag changes, so the flag has to be consulted when the record is
    // captured.
    EXPECT_FALSE(engine::Telemetry::Capture().contains("fx"));
}

TEST_F(VehicleVFXTest, SkidTrailsTakeTheColourOfTheGroundUnderTheWheel) {
    game::CarController& car = ParkedCar();
    VehicleVFX& vfx = AddEffects<VehicleVFX>(car);
    GroundConfig asphalt, dirt;
    asphalt.SkidColor = engine::Color{0.05f, 0.05f, 0.05f, 0.8f};
    dirt.SkidColor = engine::Color{0.3f, 0.2f, 0.1f, 0.7f};
    // The lambda sees this pointer by reference, so pointing it at `dirt` later moves all wheels
    // to the other ground together.
    const GroundConfig* under = &asphalt;
    PinOf(car).Apply = [&] {
        for (auto& wheel : car.Wheels) {
            wheel->SetCurrentGroundConfig(under);
            wheel->CurrentForwardSlip = 1.f;
        }
    };
    game::Wheel& wheel = *car.Wheels[0];
    Frames(2, Step);
    TrailRenderer* onAsphalt = vfx.ActiveTrails().at(&wheel).Get();
    ASSERT_NE(onAsphalt, nullptr);
    EXPECT_EQ(onAsphalt->StartColor, asphalt.SkidColor);
    // The end keeps the same red, green and blue and drops only alpha to 0, so the trail fades out
    // without shifting in hue.
    EXPECT_EQ(onAsphalt->EndColor, (engine::Color{0.05f, 0.05f, 0.05f, 0.f}));

    // Onto dirt: the dark trail stays behind and a brown one starts.
    under = &dirt;
    Frames(1, Step);
    TrailRenderer* onDirt = vfx.ActiveTrails().at(&wheel).Get();
    ASSERT_NE(onDirt, nullptr);
    // It has to be another object: the colour belongs to the whole trail, so recolouring the old
    // one would also repaint the marks already laid on asphalt.
    EXPECT_NE(onDirt, onAsphalt);
    EXPECT_EQ(onDirt->StartColor, dirt.SkidColor);
    EXPECT_EQ(onDirt->EndColor, (engine::Color{0.3f, 0.2f, 0.1f, 0.f}));
    EXPECT_EQ(onAsphalt->StartColor, asphalt.SkidColor);
    EXPECT_TRUE(onAsphalt->GetObject().ActiveInHierarchy()); // fading where it was laid
    // Still on dirt: the same trail goes on.
    Frames(2, Step);
    // Only a change of ground starts a new trail. Restarting on every frame would chop one skid
    // into short pieces.
    EXPECT_EQ(vfx.ActiveTrails().at(&wheel).Get(), onDirt);
}

TEST_F(VehicleVFXTest, ShippedSurfacesMarkDarkOnAsphaltBrownOffRoadPaleOnSnow) {
    // The shipped prefab goes into the scene before the static lookup below is used, so the
    // colours tested are the shipped ones.
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    enum class Look { Dark, Brown, Pale };
    const std::pair<GroundType, Look> rows[] = {
        {GroundType::Asphalt, Look::Dark}, {GroundType::Default, Look::Dark}, {GroundType::Dirt, Look::Brown},
        {GroundType::Sand, Look::Brown},   {GroundType::Gravel, Look::Brown}, {GroundType::Ground, Look::Brown},
        {GroundType::Snow, Look::Pale},    {GroundType::Ice, Look::Pale},
    };
    for (const auto& [type, look] : rows) {
        const engine::Color c = game::GroundDetection::GetGroundConfig(type).SkidColor;
        // A plain mean of the channels, not a weighted brightness. A colour of (0.3, 0.2, 0.1)
        // gives 0.2, which falls in the brown band. The three bands leave gaps between them, so no
        // colour can pass as two looks.
        const float luma = (c.r + c.g + c.b) / 3.f;
        const std::string name = std::to_string(static_cast<int>(type));
        EXPECT_GT(c.a, 0.3f) << name;
        switch (look) {
        case Look::Dark: EXPECT_LT(luma, 0.1f) << name; break;
        case Look::Brown:
            // Brown is tested as an order of channels, red over green over blue, because
            // brightness alone would also let a grey through.
            EXPECT_GT(c.r, c.g) << name;
            EXPECT_GT(c.g, c.b) << name;
            EXPECT_GT(luma, 0.12f) << name;
            EXPECT_LT(luma, 0.55f) << name;
            break;
        case Look::Pale: EXPECT_GT(luma, 0.7f) << name; break;
        }
    }
}

TEST_F(VehicleVFXTest, GroundParticlesFollowTheSurfaceRecord) {
    game::CarController& car = ParkedCar();
    // One record per wheel, each with its own systems, so each wheel's particle can be told.
    struct Row {
        const char* Name;
        bool TemperatureDependent, SpeedDependent;
        float Temperature; // the wheel's
        float Factor;      // its k over the plain wheel's at a vehicle speed of 15 m/s
    };
    // Factor is the product of the switched-on scales. At 15 m/s the speed scale is 0.5, so "both"
    // gives 0.5 * 0.5 = 0.25. "plain" ignores its 0.3 and "speed" its 0.9, which shows that
    // temperature counts only when its flag is set.
    const std::vector<Row> rows = {
        {"plain", false, false, 0.3f, 1.f},
        {"temperature", true, false, 0.25f, 0.25f},
        {"speed", false, true, 0.9f, 0.5f},
        {"both", true, true, 0.5f, 0.25f},
    };
    // Sized once and never grown, because the wheels are given pointers to its elements and a
    // reallocation would leave those dangling.
    std::vector<GroundConfig> records(rows.size());
    std::vector<ParticleSystem*> idle, slip;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        idle.push_back(&System(std::string("Idle ") + rows[i].Name));
        slip.push_back(&System(std::string("Slip ") + rows[i].Name));
        records[i].GroundType = GroundType::Sand;
        records[i].IdleParticles = idle[i];
        records[i].SlipParticles = slip[i];
        records[i].TemperatureDependent = rows[i].TemperatureDependent;
        records[i].SpeedDependent = rows[i].SpeedDependent;
    }
    GroundConfig empty; // no systems at all
    bool slipping = false, bare = false;
    float speed = 15.f;
    PinOf(car).Apply = [&] {
        car.CurrentSpeed = speed;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            game::Wheel& wheel = *car.Wheels[i];
            wheel.SetCurrentGroundConfig(bare ? &empty : &records[i]);
            wheel.WheelTemperature = rows[i].Temperature;
            wheel.CurrentForwardSlip = slipping ? 1.f : 0.f;
        }
    };
    AddEffects<VehicleVFX>(car);
    UntilSeen(car);
    // Waiting to be seen already lets particles out. They are cleared so that the next single
    // frame yields exactly one per wheel.
    for (ParticleSystem* system : idle) system->Clear();
    for (ParticleSystem* system : slip) system->Clear();

    // Rolling: one particle per wheel from its record's idle system, scaled by one shared draw.
    Frames(1, Step);
    const engine::Particle& plain = idle[0]->Particles().at(0);
    // The draw is not known in advance, so it is recovered from the plain wheel, whose factor is
    // 1. If that particle lives 400, k is 0.4 and the "temperature" wheel must show 1000 * 0.4 *
    // 0.25 = 100.
    const float k = plain.Lifetime / 1000.f;
    ASSERT_GT(k, 0.f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        ASSERT_EQ(idle[i]->ParticleCount(), 1);
        EXPECT_EQ(slip[i]->ParticleCount(), 0);
        const engine::Particle& particle = idle[i]->Particles()[0];
        EXPECT_NEAR(particle.Lifetime, 1000.f * k * rows[i].Factor, 1e-3f);
        // Size follows the same product as lifetime but never drops below 1: a product of 0.5
        // leaves the lifetime at 0.5 and the size at 1.
        EXPECT_NEAR(particle.StartSize, std::max(1000.f * k * rows[i].Factor, 1.f), 1e-3f);
        // Under the wheel's centre, at the contact's height, moving with the body; the render
        // pass has moved it on by one frame since.
        const game::Wheel& wheel = *car.Wheels[i];
        const Vector3 born = particle.Position - particle.Velocity * Step;
        EXPECT_NEAR(born.x, wheel.Position.x, 1e-3f);
        EXPECT_NEAR(born.z, wheel.Position.z, 1e-3f);
        EXPECT_NEAR(born.y, wheel.HitPoint.y, 1e-3f);
        // The body's velocity plus the sideways slip, minus the forward slip, each along the
        // contact's own direction.
        const Vector3 expected = car.RB->Velocity() + wheel.Hit.SidewaysDir * wheel.Hit.SidewaysSlip -
                                 wheel.Hit.ForwardDir * wheel.Hit.ForwardSlip;
        EXPECT_NEAR(glm::distance(particle.Velocity, expected), 0.f, 1e-3f);
    }

    // Fast enough, speed no longer scales; slipping switches every wheel to the slip system.
    speed = 45.f;
    slipping = true;
    Frames(1, Step);
    const float k2 = slip[0]->Particles().at(0).Lifetime / 1000.f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        // Still the one particle from the rolling frame: a slipping wheel emits from its slip
        // system instead of its idle one, not from both.
        EXPECT_EQ(idle[i]->ParticleCount(), 1);
        ASSERT_EQ(slip[i]->ParticleCount(), 1);
        // At 45 m/s the speed scale has reached 1, so only temperature is left: "speed" gives 1
        // and "both" gives 0.5.
        const float factor = (rows[i].TemperatureDependent ? rows[i].Temperature : 1.f);
        EXPECT_NEAR(slip[i]->Particles()[0].Lifetime, 1000.f * k2 * factor, 1e-3f);
    }

    // A record without systems, a dead wheel or an unseen vehicle throws nothing.
    bare = true;
    Frames(3, Step);
    bare = false;
    car.Wheels[0]->Kill();
    Frames(1, Step);
    // Each slip system held one particle. The three bare frames add none, and the last frame adds
    // one for each living wheel, so the killed wheel stays at 1 while its neighbour reaches 2.
    EXPECT_EQ(slip[0]->ParticleCount(), 1);
    EXPECT_EQ(slip[1]->ParticleCount(), 2);
    Camera().SetRotation(engine::math::LookRotation(Vector3(0, 0, -1)));
    // Turning the camera does not have to clear the visibility flag at once, so frames are allowed
    // for it and the assertion confirms it before the count is taken.
    Frames(30, Step);
    ASSERT_FALSE(car.VehicleIsVisible());
    const int before = slip[1]->ParticleCount();
    Frames(5, Step);
    EXPECT_EQ(slip[1]->ParticleCount(), before);
}

TEST_F(VehicleVFXTest, CollisionEffectsPickTheTableEntryAndPlayAtTheContact) {
    game::CarController& car = ParkedCar();
    ParticleSystem *light = nullptr, *heavy = nullptr, *fallback = nullptr, *child = nullptr;
    VehicleVFX& vfx = AddEffects<VehicleVFX>(car, [&](VehicleVFX& effects, engine::Transform&) {
        light = &System("Light");
        heavy = &System("Heavy");
        fallback = &System("Fallback");
        // Parented to the heavy system, so that playing the heavy one can be seen to start its
        // child too.
        child = &System("Heavy Sparks", &heavy->GetTransform());
        effects.CollisionParticlesList = {Entry(*light, LayerMask::Of(8), 0.f, 5.f),
                                          Entry(*heavy, LayerMask::All(), 5.f, 20.f)};
        effects.DefaultCollisionParticles = fallback;
    });
    for (ParticleSystem* system : {light, heavy, fallback}) system->Looping = false;
    // A burst of five at time zero gives an exact number to find around the contact after one
    // frame.
    heavy->Bursts = {engine::ParticleBurst{0.f, 5}};

    // The table: first entry whose layers hold the layer and Min <= strength < Max.
    struct Pick {
        int Layer;
        float Strength;
        ParticleSystem* Expected;
    };
    // The rows sit on the edges. On layer 8, strength 4.99 is still light and 5 is heavy. On layer
    // 3, strength 4 misses light by layer and heavy by range, so the fallback is returned, as it
    // is for 20 and for infinity.
    for (const Pick& pick : {Pick{8, 0.f, light}, Pick{8, 4.99f, light}, Pick{8, 5.f, heavy}, Pick{3, 4.f, fallback},
                             Pick{3, 5.f, heavy}, Pick{3, 19.99f, heavy}, Pick{3, 20.f, fallback},
                             Pick{8, Inf, fallback}}) {
        EXPECT_EQ(vfx.GetParticlesForCollision(pick.Layer, pick.Strength), pick.Expected)
            << "layer " << pick.Layer << ", strength " << pick.Strength;
    }

    UntilSeen(car);
    engine::BoxCollider& wall = Obstacle("Wall", 8, false);
    const Vector3 point(1, 0.5f, 2.3f);
    // 10 m/s, 6 of them along the normal: strength 6, the heavy entry, with its child.
    const Vector3 velocity(8, 0, -6);
    engine::SafeInvoke(car.CollisionAction, &car, Contact(wall, point, Vector3(0, 0, 1), velocity));
    EXPECT_TRUE(PlayedAt(*heavy, point));
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(light->IsPlaying() || fallback->IsPlaying());
    // Its burst comes out there.
    Frames(1, Step);
    ASSERT_EQ(heavy->ParticleCount(), 5);
    for (const engine::Particle& particle : heavy->Particles()) EXPECT_LT(glm::distance(particle.Position, point), 1.f);

    // Rate limit: 0.05 s after an effect nothing plays; 0.1 s after it, the next one does.
    Reset(*light);
    // Strength 2 along the normal against a wall on layer 8 picks the light entry, so these checks
    // cannot be confused with the heavy effect played before.
    const Vector3 soft(0, 0, -2);
    Frames(1, 0.05f);
    engine::SafeInvoke(car.CollisionAction, &car, Contact(wall, point, Vector3(0, 0, 1), soft));
    EXPECT_FALSE(light->IsPlaying());
    // Only 0.05 s after the refused contact, yet the next one plays: a refused contact does not
    // restart the wait.
    Frames(1, 0.05f);
    engine::SafeInvoke(car.CollisionAction, &car, Contact(wall, point, Vector3(0, 0, 1), soft));
    EXPECT_TRUE(PlayedAt(*light, point));

    // Every contact in order: the system ends at the last one.
    Reset(*light);
    // Lets the wait since the last effect run out, or the whole collision would be refused.
    Frames(5, Step);
    engine::Collision twice = Contact(wall, point, Vector3(0, 0, 1), soft);
    // Both contacts arrive in one collision, and the second still plays. The time limit therefore
    // applies to the collision, not to each contact in it.
    twice.AddContact(engine::ContactPoint{point + Vector3(0.3f, 0, 0), Vector3(0, 0, 1), 0.f});
    engine::SafeInvoke(car.CollisionAction, &car, twice);
    EXPECT_TRUE(PlayedAt(*light, point + Vector3(0.3f, 0, 0)));

    // An unseen vehicle plays nothing.
    Reset(*light);
    Camera().SetRotation(engine::math::LookRotation(Vector3(0, 0, -1)));
    // These frames also outlast the time limit, so the silence that follows comes from visibility
    // and not from the wait.
    Frames(30, Step);
    ASSERT_FALSE(car.VehicleIsVisible());
    engine::SafeInvoke(car.CollisionAction, &car, Contact(wall, point, Vector3(0, 0, 1), soft));
    EXPECT_FALSE(light->IsPlaying());
}

TEST_F(VehicleVFXTest, LastingContactsPlayOnlyAgainstWhatTheCarDoesNotRideWith) {
    game::CarController& car = ParkedCar();
    ParticleSystem* effect = nullptr;
    AddEffects<VehicleVFX>(car, [&](VehicleVFX& effects, engine::Transform&) {
        effect = &System("Scrape");
        effects.DefaultCollisionParticles = effect;
        // Switches the time limit off, since the rows follow each other by one frame and an
        // earlier effect could otherwise silence a later one.
        effects.MinTimeBetweenCollisions = 0.f;
    });
    effect->Looping = false;
    UntilSeen(car);
    engine::BoxCollider& wall = Obstacle("Wall", 0, false);
    engine::BoxCollider& crate = Obstacle("Crate", 0, true);
    engine::Rigidbody& body = *crate.GetComponentInParent<engine::Rigidbody>();

    struct Row {
        const char* Name;
        float Speed;      // the car's
        bool AgainstBody; // else the static wall
        float BodySpeed;  // m/s along X, relative to the (parked) car
        bool Plays;
    };
    // Two separate gates. Against the wall the car's own speed decides: 0.9 is too slow and 2 is
    // enough. Against a body the relative speed decides: at the same car speed, 4 m/s counts as
    // riding along and 6 m/s does not.
    for (const Row& row : {Row{"slow along a wall", 0.9f, false, 0.f, false}, Row{"along a wall", 2.f, false, 0.f, true},
                           Row{"riding with a body", 2.f, true, 4.f, false},
                           Row{"against a faster body", 2.f, true, 6.f, true}}) {
        SCOPED_TRACE(row.Name);
        Reset(*effect);
        Frames(1, Step);
        // Set after the frame and right before the event, so no update can overwrite the speed or
        // the body's velocity in between.
        car.CurrentSpeed = row.Speed;
        // The car's own velocity is added so that BodySpeed is the true difference between the
        // two, even if the parked car still moves a little.
        body.SetVelocity(car.RB->Velocity() + Vector3(row.BodySpeed, 0, 0));
        const Vector3 point(0.9f, 0.6f, 0.5f);
        engine::SafeInvoke(car.CollisionStayAction, &car,
                           Contact(row.AgainstBody ? static_cast<engine::Collider&>(crate) : wall, point,
                                   Vector3(-1, 0, 0), Vector3(0, 0, -2)));
        EXPECT_EQ(PlayedAt(*effect, point), row.Plays);
    }
}

} // namespace
