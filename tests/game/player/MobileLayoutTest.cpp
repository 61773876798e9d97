// The phone template as shipped: every scheme and the command panel, at the screen sizes of
// 16:9 phones held sideways, keep their controls off the HUD's speed and gear and big enough
// for a thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/ButtonCustom.h"
#include "game/player/MobileButtonsPanel.h"
#include "game/player/MobileUI.h"
#include "game/player/PlayerController.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::UiRect;

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

class MobileLayoutTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Runway();
        game::CarController& car = SpawnCar();
        engine::SceneObject* root =
            engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/PlayerController_Mobile"));
        ASSERT_NE(root, nullptr);
        Player = root->GetComponent<game::PlayerController>();
        ASSERT_TRUE(Player->Initialize(&car));
        Next();
        Controls = root->GetTransform().Find("Mobile Controls")->GetObject().GetComponent<game::MobileUI>();
        Panel = root->GetComponentInChildren<game::MobileButtonsPanel>(true);
        Hud = root->GetTransform().Find("HUD/Tachometer")->GetObject().GetComponent<engine::RectTransform>();
        ASSERT_TRUE(Controls && Panel && Hud);
    }
    // Every control a finger can hit now, with its screen rectangle.
    void Targets(const engine::Transform& from, std::vector<std::pair<std::string, UiRect>>& out) {
        const engine::SceneObject& object = from.GetObject();
        if (!object.ActiveInHierarchy()) return;
        if (const auto* graphic = object.GetComponent<engine::Graphic>(); graphic && graphic->RaycastTarget) {
            out.emplace_back(object.Name, graphic->GetRectTransform()->ScreenRect());
        }
        for (const engine::Transform* child : from.Children()) Targets(*child, out);
    }
    game::PlayerController* Player = nullptr;
    game::MobileUI* Controls = nullptr;
    game::MobileButtonsPanel* Panel = nullptr;
    engine::RectTransform* Hud = nullptr;
};

TEST_F(MobileLayoutTest, NoControlCoversTheSpeedAndGearAndEveryControlIsThumbSized) {
    // GET OUT too, as for a car the walker got into.
    Controls->ExitFromCar->GetObject().SetActive(true);
    const engine::Vector2 screens[] = {{1280, 720}, {854, 480}, {2400, 1350}};
    for (const engine::Vector2 screen : screens) {
        engine::UiSystem::SetScreenSize(screen);
        const float unit = screen.y / 720.f; // pixels per reference unit on a 16:9 screen
        for (int scheme = 0; scheme < 3; ++scheme) {
            for (bool open : {false, true}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + " scheme " + std::to_string(scheme) +
                             (open ? " panel open" : " panel closed"));
                Controls->SelectControl(scheme);
                Controls->SelectedIndex = scheme;
                open ? Panel->Open() : Panel->Close();
                Next(40); // the panel slides
                std::vector<std::pair<std::string, UiRect>> targets;
                Targets(Controls->GetTransform(), targets);
                ASSERT_GE(targets.size(), 8u);
                const UiRect hud = Hud->ScreenRect();
                // The HUD's whole footprint: the middle two fifths of the width, the lower
                // 45 % of the height, whatever the gauges inside it grow to.
                const UiRect hudBand{{0.3f * screen.x, 0.f}, {0.7f * screen.x, 0.45f * screen.y}};
                for (const auto& [name, rect] : targets) {
                    EXPECT_FALSE(Overlap(rect, hud)) << name << " covers the speed and gear";
                    EXPECT_FALSE(Overlap(rect, hudBand)) << name << " reaches into the HUD's band";
                    const bool inside = rect.Min.x >= 0 && rect.Min.y >= 0 && rect.Max.x <= screen.x + 0.5f &&
                                        rect.Max.y <= screen.y + 0.5f;
                    if (!open && rect.Min.y >= screen.y) continue; // the closed panel, tucked away above the screen
                    EXPECT_TRUE(inside) << name << " leaves the screen";
                    if (name != "Command Panel") {
                        // About 9 mm on a 6-inch phone.
                        EXPECT_GE(std::min(rect.Width(), rect.Height()), 90.f * unit) << name << " is too small for a thumb";
                    }
                }
            }
        }
    }
}

TEST_F(MobileLayoutTest, TheTemplateHasEverySchemeAndEveryCommandButton) {
    ASSERT_EQ(Controls->AllControls.size(), 3u);
    EXPECT_EQ(Controls->AllControls[0]->GetObject().Name, "Buttons");
    EXPECT_EQ(Controls->AllControls[1]->GetObject().Name, "Steering wheel");
    EXPECT_EQ(Controls->AllControls[2]->GetObject().Name, "Tilt");
    for (const auto& scheme : Controls->AllControls) {
        EXPECT_TRUE(scheme->AccelerationBtn && scheme->BrakeReverseBtn && scheme->HandBrakeBtn && scheme->BoostBtn)
            << scheme->GetObject().Name;
    }
    const engine::Ref<engine::Button>* commands[] = {
        &Controls->NextGearBtn, &Controls->PrevGearBtn, &Controls->SwitchLightsBtn, &Controls->SwitchLeftTurnSignalBtn,
        &Controls->SwitchRightTurnSignalBtn, &Controls->SwitchAlarmBtn, &Controls->ConnectTrailerBtn,
        &Controls->ResetCarBtn, &Controls->ChangeViewBtn, &Controls->RestoreCarBtn, &Controls->RestartSceneBtn,
        &Controls->SetNextCarBtn, &Controls->ExitFromCar, &Controls->SelectNextControl};
    for (const auto* command : commands) EXPECT_TRUE(*command);
    EXPECT_FALSE(Controls->ExitFromCar->GetObject().ActiveSelf()) << "a car the player started in cannot be left";
    EXPECT_EQ(Logged.Errors(), 0);
}

// A thumb covers the control it holds, so the control must show round it that it is held:
// every held control of every scheme draws clearly brighter or more opaque while pressed.
TEST_F(MobileLayoutTest, EveryHeldControlLightsUpWhilePressed) {
    std::vector<game::ButtonCustom*> buttons;
    Controls->GetObject().GetComponentsInChildren<game::ButtonCustom>(buttons, true);
    ASSERT_EQ(buttons.size(), 14u); // 4 in each scheme and the two steering buttons
    for (game::ButtonCustom* button : buttons) {
        SCOPED_TRACE(button->GetObject().GetTransform().Parent()->GetObject().Name + "/" + button->GetObject().Name);
        const auto* image = button->GetObject().GetComponent<engine::Graphic>();
        ASSERT_NE(image, nullptr);
        // What is drawn: the colour times the state's tint, each channel at most 1.
        const auto shown = [&](const engine::Color& tint) {
            const engine::Color& c = image->Color;
            const float brightest = std::max({c.r * tint.r, c.g * tint.g, c.b * tint.b});
            return std::min(1.f, c.a * tint.a) * std::min(1.f, brightest);
        };
        EXPECT_GT(shown(button->PressedColor), shown(button->NormalColor) + 0.15f);
    }
}

// GET OUT shows while the bound car can be left: not in the car the player started in, but in
// every car a walker gets into, also after getting out once, when the controls had started.
TEST_F(MobileLayoutTest, GetOutShowsInEveryCarThePlayerCanLeave) {
    game::CarController* car = Player->Car();
    engine::SceneObject& getOut = Controls->ExitFromCar->GetObject();
    EXPECT_FALSE(getOut.ActiveInHierarchy());
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        Player->Uninitialize();
        Player->EnterInCar(car);
        Next();
        EXPECT_TRUE(getOut.ActiveInHierarchy());
        Player->ExitFromCar();
        Next();
        EXPECT_FALSE(getOut.ActiveInHierarchy());
    }
}

} // namespace
