/*
 * Drives an on-screen stick with a simulated finger and checks the value it reports, where its
 * knob is drawn and how it returns to rest. Drag leaves the finger down so that the held state can
 * be read. The test then ends the hold itself, by lifting the finger or by hiding the stick.
 */
#include "game/player/MobileStickUI.h"

#include <gtest/gtest.h>

#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// A stick of the default size centred at (300, 300) with its knob as a child.
class MobileStickUITest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        engine::Image& pad = MakeImage("Stick", MakeCanvas(), Centre, {400, 400});
        Stick = &pad.GetObject().AddComponent<game::MobileStickUI>();
        engine::Image& knob = MakeImage("Knob", pad, {0, 0}, {100, 100});
        engine::RectTransform* rect = knob.GetRectTransform();
        // Anchored to the pad's centre, the knob rests at (0, 0), so its position compares
        // directly with the finger's offset.
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // Drag presses where the knob lies, so the knob must let the touch through to the pad.
        knob.RaycastTarget = false;
        Stick->StickIcon = &knob;
        Next();
    }
    // Drags a finger from the centre by `offset` pixels in a few moves; it stays down.
    void Drag(Vector2 offset) {
        Down(1, Centre);
        Next();
        for (int i = 1; i <= 4; ++i) {
            Move(1, Centre + offset * (static_cast<float>(i) / 4.f));
            Next();
        }
    }
    static constexpr Vector2 Centre{300, 300};
    game::MobileStickUI* Stick = nullptr;
};

TEST_F(MobileStickUITest, TravelPastTheDeadZoneOverDeadZonePlusRadius) {
    struct Case {
        Vector2 Offset;
        Vector2 Value;
        Vector2 Knob;
    };
    // The dead zone of 30 counts on each axis alone: (20, -25) is 32 long yet gives zero, though
    // the knob still follows. At 100 the value is (100 - 30) / 230; at 250 the knob stops at 200,
    // which gives 170 / 230.
    const Case cases[] = {
        {{100, 0}, {70.f / 230, 0}, {100, 0}},
        {{250, 0}, {170.f / 230, 0}, {200, 0}}, // held at MaxRadius
        {{20, -25}, {0, 0}, {20, -25}},         // inside the dead zone
        {{0, -150}, {0, -120.f / 230}, {0, -150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset.x);
        Drag(c.Offset);
        EXPECT_TRUE(Stick->IsPressed);
        EXPECT_NEAR(Stick->InputValue.x, c.Value.x, 1e-4f);
        EXPECT_NEAR(Stick->InputValue.y, c.Value.y, 1e-4f);
        const Vector2 knob = Stick->StickIcon->GetRectTransform()->AnchoredPosition();
        EXPECT_NEAR(knob.x, c.Knob.x, 1e-3f);
        EXPECT_NEAR(knob.y, c.Knob.y, 1e-3f);
        Up(1, Centre + c.Offset);
        Next(2);
        EXPECT_FALSE(Stick->IsPressed);
        EXPECT_EQ(Stick->InputValue, Vector2(0.f));
        EXPECT_EQ(Stick->StickIcon->GetRectTransform()->AnchoredPosition(), Vector2(0.f));
    }
}

TEST_F(MobileStickUITest, HidingTheStickMidDragCentresIt) {
    Drag({120, 0});
    Stick->GetObject().SetActive(false);
    // No frame runs in between, so the reset has to happen within the SetActive call.
    EXPECT_FALSE(Stick->IsPressed);
    EXPECT_EQ(Stick->InputValue, Vector2(0.f));
    EXPECT_EQ(Stick->StickPos, Vector2(0.f));
}

} // namespace
