// The phone's camera finger (CarControllerInput's touch tracking) with real UI under the
// fingers: which finger turns the camera, and that a finger landing on a control never does.
#include "game/player/CarControllerInput.h"

#include <gtest/gtest.h>

#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

class CarControllerInputTouchTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Input = &DrivenInput();
        Pedal = &MakeButton("Pedal", MakeCanvas(), OnPedal);
    }
    // Moves `finger` by `delta` and runs a frame; returns the camera input of that frame.
    Vector2 Slide(int finger, Vector2& at, Vector2 delta) {
        at += delta;
        Move(finger, at);
        Next();
        return Input->ViewDelta;
    }
    static constexpr Vector2 OnPedal{1160, 120}, Free{640, 400}, AlsoFree{400, 500};
    game::CarControllerInput* Input = nullptr;
    game::ButtonCustom* Pedal = nullptr;
};

TEST_F(CarControllerInputTouchTest, AFingerThatLandsOnAControlNeverTurnsTheCamera) {
    Vector2 thumb = OnPedal;
    Down(1, thumb);
    Next();
    EXPECT_FALSE(Input->ManualCameraRotation);
    // It slides off the pedal across free screen space: still not the camera's.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Slide(1, thumb, {-60, 40}), Vector2(0.f));
    EXPECT_FALSE(Input->ManualCameraRotation);

    // A second finger on free space turns it, by its own movement only.
    Vector2 finger = Free;
    Down(2, finger);
    Next();
    EXPECT_TRUE(Input->ManualCameraRotation);
    EXPECT_EQ(Slide(2, finger, {12, -3}), Vector2(12, -3));
    Move(1, thumb + Vector2(-30, 0));
    EXPECT_EQ(Slide(2, finger, {0, 0}), Vector2(0, 0)) << "the thumb's movement is not the camera's";

    // The camera finger lifts; the thumb, which landed on the pedal, does not take over.
    Up(2, finger);
    Next(2);
    EXPECT_FALSE(Input->ManualCameraRotation);
    EXPECT_EQ(Slide(1, thumb, {-20, 0}), Vector2(0.f));
}

TEST_F(CarControllerInputTouchTest, TheCameraFingerKeepsTurningWhenAnEarlierFingerLifts) {
    // Finger 1 takes slot 0 on free space and turns the camera; finger 2 (slot 1) also lands on
    // free space. When finger 1 lifts, finger 2 (now first in the list, still slot 1) takes over.
    Vector2 first = Free, second = AlsoFree;
    Down(1, first);
    Next();
    Down(2, second);
    Next();
    EXPECT_EQ(Slide(1, first, {5, 5}), Vector2(5, 5));
    EXPECT_EQ(Input->RotateTouchId, 0);
    Up(1, first);
    Next(2);
    EXPECT_TRUE(Input->ManualCameraRotation);
    EXPECT_EQ(Input->RotateTouchId, 1);
    EXPECT_EQ(Slide(2, second, {-7, 2}), Vector2(-7, 2));
    EXPECT_EQ(Slide(2, second, {-4, 0}), Vector2(-4, 0));
}

} // namespace
