// The phone template's HUD as shipped, bound to the content car: at the screen sizes of
// phones held sideways, everything it draws stays in the bottom-centre band the touch
// controls leave free (the middle 30-70 % of the width, the lower 45 % of the height), and
// the desktop template's HUD stays in the bottom-right corner.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "tests/game/player/MobileFixture.h"

namespace {

// Phone screens: the common one, the smallest in use, a tall wide one and a large one.
constexpr engine::Vector2 PhoneScreens[] = {{1280, 720}, {854, 480}, {2400, 1080}, {2560, 1440}};

using engine::UiRect;

class PhoneHudPlacementTest : public playertest::MobileFixture {
protected:
    // The HUD of a player template bound to a car, so that the dial's marks are built.
    engine::Transform& BoundHud(const char* prefab) {
        game::CarController& car = SpawnCar();
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>(prefab));
        EXPECT_NE(root, nullptr) << prefab;
        EXPECT_TRUE(root->GetComponent<game::PlayerController>()->Initialize(&car));
        Next();
        return *root->GetTransform().Find("HUD");
    }
    // Where a graphic draws: its screen rectangle, or for a round sprite (a disc or ring,
    // often turned to start a fill) the circle inside it, which turning does not move.
    static UiRect DrawnRect(const engine::Graphic& graphic) {
        const engine::RectTransform& transform = *graphic.GetRectTransform();
        const auto* image = dynamic_cast<const engine::Image*>(&graphic);
        const engine::Texture* sprite = image != nullptr ? image->Sprite.Get() : nullptr;
        const bool round = sprite != nullptr && (sprite->Path.ends_with("Ring") || sprite->Path.ends_with("Disc"));
        if (!round) return transform.ScreenRect();
        const UiRect local = transform.LocalRect();
        const glm::mat4& matrix = transform.ScreenMatrix();
        const engine::Vector2 centre = engine::RectTransform::MapPoint(matrix, local.Center());
        const float radius =
            glm::length(engine::RectTransform::MapPoint(matrix, {local.Max.x, local.Center().y}) - centre);
        return {centre - radius, centre + radius};
    }
    // Checks every visible graphic under `from` against the allowed screen rectangle.
    int ExpectInside(const engine::Transform& from, const UiRect& allowed) {
        const engine::SceneObject& object = from.GetObject();
        if (!object.ActiveInHierarchy()) return 0;
        int checked = 0;
        if (const auto* graphic = object.GetComponent<engine::Graphic>(); graphic && graphic->IsVisible()) {
            const UiRect rect = DrawnRect(*graphic);
            EXPECT_TRUE(rect.Min.x >= allowed.Min.x - 0.5f && rect.Max.x <= allowed.Max.x + 0.5f &&
                        rect.Min.y >= allowed.Min.y - 0.5f && rect.Max.y <= allowed.Max.y + 0.5f)
                << object.Name << " at (" << rect.Min.x << ", " << rect.Min.y << ")..(" << rect.Max.x << ", "
                << rect.Max.y << ")";
            ++checked;
        }
        for (const engine::Transform* child : from.Children()) checked += ExpectInside(*child, allowed);
        return checked;
    }
};

TEST_F(PhoneHudPlacementTest, ThePhoneHudStaysInTheBottomCentreBand) {
    Runway();
    engine::Transform& hud = BoundHud("prefabs/PlayerController_Mobile");
    for (const engine::Vector2 screen : PhoneScreens) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + " x " + std::to_string(static_cast<int>(screen.y)));
        engine::UiSystem::SetScreenSize(screen);
        Next();
        const UiRect band{{screen.x * 0.3f, 0.f}, {screen.x * 0.7f, screen.y * 0.45f}};
        EXPECT_GT(ExpectInside(hud, band), 40) << "the dial's numbers and ticks are among them";
    }
}

// The chase view frames the car in the middle fifth of the screen's width, above the dial:
// the aid lamps (hand brake, ABS, traction control) keep out of that column, inside the band,
// lit or not.
TEST_F(PhoneHudPlacementTest, TheAidLampsKeepClearOfTheCarInTheMiddle) {
    Runway();
    engine::Transform& hud = BoundHud("prefabs/PlayerController_Mobile");
    for (const engine::Vector2 screen : PhoneScreens) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + " x " + std::to_string(static_cast<int>(screen.y)));
        engine::UiSystem::SetScreenSize(screen);
        Next();
        for (const char* lamp : {"Lamps/Handbrake Lamp", "Lamps/ABS Lamp", "Lamps/TCS Lamp"}) {
            const engine::Transform* transform = hud.Find(lamp);
            ASSERT_NE(transform, nullptr) << lamp;
            const UiRect rect = transform->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_TRUE(rect.Max.x <= screen.x * 0.4f || rect.Min.x >= screen.x * 0.6f)
                << lamp << " at x " << rect.Min.x << ".." << rect.Max.x;
            EXPECT_TRUE(rect.Min.x >= screen.x * 0.3f && rect.Max.x <= screen.x * 0.7f && rect.Min.y >= 0.f &&
                        rect.Max.y <= screen.y * 0.45f)
                << lamp << " at (" << rect.Min.x << ", " << rect.Min.y << ")..(" << rect.Max.x << ", " << rect.Max.y
                << ")";
        }
    }
}

TEST_F(PhoneHudPlacementTest, TheDesktopHudStaysInTheBottomRightCorner) {
    Runway();
    game::GameSettings::SetMobileOverride(false);
    engine::Transform& hud = BoundHud("prefabs/PlayerController");
    for (const engine::Vector2 screen : {engine::Vector2{1280, 720}, engine::Vector2{854, 480},
                                         engine::Vector2{1920, 1080}, engine::Vector2{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
        engine::UiSystem::SetScreenSize(screen);
        Next();
        // The damage diagram keeps its own corner, bottom left.
        const engine::Transform* damage = hud.Find("Damage");
        ASSERT_NE(damage, nullptr);
        int checked = 0;
        for (const engine::Transform* group : hud.Children()) {
            if (group == damage) continue;
            checked += ExpectInside(*group, {{screen.x * 0.5f, 0.f}, {screen.x, screen.y * 0.6f}});
        }
        EXPECT_GT(checked, 40);
    }
}

} // namespace
