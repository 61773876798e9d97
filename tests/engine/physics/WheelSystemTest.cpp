// The wheel pass: once per physics step, over the enabled wheels only, per body, without
// allocating.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelSystem.h"
#include "tests/engine/physics/WheelTestCar.h"

// Counts the heap blocks taken while `Counting` is set, at malloc itself (every operator new
// of this program ends there), so that it sits beside any operator new replacement. Under
// AddressSanitizer, which owns malloc, nothing is counted.
namespace {
std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define WHEEL_TESTS_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WHEEL_TESTS_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(WHEEL_TESTS_UNDER_ADDRESS_SANITIZER)
#define WHEEL_TESTS_COUNT_ALLOCATIONS 1
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) noexcept {
    if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
#endif

namespace engine::test {
namespace {

class WheelSystemTest : public WheelCarFixture {};

TEST_F(WheelSystemTest, RunsOncePerPhysicsStepOverEnabledWheels) {
    FlatGround();
    TestCar a = CarAtRest();
    TestCar b = CarAtRest({}, Vector3(5.f, 0.f, 0.f));
    WheelSystem& system = WheelSystem::Of(CurrentScene());
    EXPECT_EQ(system.WheelCount(), 8);
    const std::uint64_t passes = system.PassCount();
    const std::uint64_t steps = World().StepCount();
    Steps(7);
    EXPECT_EQ(system.PassCount() - passes, 7u);
    EXPECT_EQ(World().StepCount() - steps, 7u);
    a.FrontLeft().SetEnabled(false);
    b.Root->SetActive(false);
    EXPECT_EQ(system.WheelCount(), 3);
    b.Root->SetActive(true);
    EXPECT_EQ(system.WheelCount(), 7);
    for (WheelCollider* wheel : b.Wheels) EXPECT_NEAR(wheel->SprungMass(), 300.f, 0.01f);
}

TEST_F(WheelSystemTest, ADestroyedWheelActsNoMoreInTheStepItWasDestroyedIn) {
    FlatGround();
    TestCar car = CarAtRest();
    Steps(50);
    const float rest = car.Position().y;
    CurrentScene().Destroy(car.FrontLeft());
    CurrentScene().Destroy(car.FrontRight());
    // They leave the wheel pass at once, not at the frame's teardown.
    EXPECT_EQ(WheelSystem::Of(CurrentScene()).WheelCount(), 2);
    Steps(1);
    // Without the front wheels' push the body sinks in that very step (resting, it would not).
    EXPECT_LT(car.Velocity().y, -0.25f * 9.81f * 0.02f);
    EXPECT_LT(car.Position().y, rest);
}

TEST_F(WheelSystemTest, SharesMassPerBodyAndFollowsAWheelToAnotherBody) {
    FlatGround();
    TestCar a = CarAtRest();
    TestCarConfig heavy;
    heavy.Mass = 2000;
    TestCar b = CarAtRest(heavy, Vector3(6.f, 0.f, 0.f));
    Steps(1);
    for (WheelCollider* wheel : a.Wheels) EXPECT_NEAR(wheel->SprungMass(), 300.f, 0.01f);
    for (WheelCollider* wheel : b.Wheels) EXPECT_NEAR(wheel->SprungMass(), 500.f, 0.01f);
    // Moving a wheel from one body to the other moves its share.
    WheelCollider& moved = a.RearRight();
    moved.GetTransform().SetParent(&b.Root->GetTransform(), false);
    moved.GetTransform().SetLocalPosition(Vector3(0.f, -0.2f, 0.f));
    Steps(1);
    EXPECT_EQ(moved.AttachedRigidbody(), b.Body);
    float totalA = 0, totalB = 0;
    for (int i = 0; i < 3; ++i) totalA += a.Wheels[i]->SprungMass();
    for (WheelCollider* wheel : b.Wheels) totalB += wheel->SprungMass();
    totalB += moved.SprungMass();
    EXPECT_NEAR(totalA, 1200.f, 0.1f);
    EXPECT_NEAR(totalB, 2000.f, 0.1f);
}

// Wheels keep their body between passes; a body leaving or entering the world anywhere makes
// them look again, so a disabled body is let go of and an enabled one picked up at once.
TEST_F(WheelSystemTest, WheelsLetGoOfABodyThatLeavesTheWorldAndFindItWhenItReturns) {
    FlatGround();
    TestCar car = CarAtRest();
    Steps(2);
    ASSERT_TRUE(car.FrontLeft().IsGrounded());
    car.Body->SetEnabled(false);
    Steps(1);
    for (WheelCollider* wheel : car.Wheels) EXPECT_FALSE(wheel->IsGrounded());
    car.Body->SetEnabled(true);
    Steps(1);
    for (WheelCollider* wheel : car.Wheels) EXPECT_TRUE(wheel->IsGrounded());
    for (WheelCollider* wheel : car.Wheels) EXPECT_NEAR(wheel->SprungMass(), 300.f, 0.01f);
}

TEST_F(WheelSystemTest, APassAllocatesNothing) {
#if !defined(WHEEL_TESTS_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    FlatGround();
    TestCar a = CarAtRest();
    TestCar b = CarAtRest({}, Vector3(5.f, 0.f, 0.f));
    for (WheelCollider* wheel : b.Wheels) wheel->ConfigureVehicleSubsteps(40, 100, 20);
    a.Drive(300);
    a.Steer(15);
    b.Brake(500);
    b.Body->SetVelocity(Vector3(0.f, 0.f, 10.f));
    Steps(5); // the pass groups its wheels once
    WheelSystem& system = WheelSystem::Of(CurrentScene());
    // The counter sees allocations at all.
    Allocations = 0;
    Counting = true;
    auto probe = std::make_unique<std::vector<int>>(100);
    Counting = false;
    EXPECT_GE(Allocations.load(), 2);
    probe.reset();
    Allocations = 0;
    Counting = true;
    for (int i = 0; i < 100; ++i) {
        system.Simulate(0.02f);
        a.Drive(i % 2 == 0 ? 300.f : -300.f);
        WheelFrictionCurve curve = a.FrontLeft().ForwardFriction();
        curve.Stiffness = 0.9f;
        a.FrontLeft().SetForwardFriction(curve);
    }
    Counting = false;
    EXPECT_EQ(Allocations.load(), 0);
}

} // namespace
} // namespace engine::test
