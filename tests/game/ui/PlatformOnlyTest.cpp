#include "game/ui/PlatformOnly.h"

#include <gtest/gtest.h>

#include "tests/game/player/MobileFixture.h"

namespace {

// Objects for one kind of platform, made on each kind.
class PlatformOnlyTest : public playertest::MobileFixture {};

TEST_F(PlatformOnlyTest, AnObjectShowsOnItsOwnKindOfPlatformOnly) {
    struct Case {
        bool Phone, OnPhones, Shown;
    };
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Phone ? "phone" : "desktop") + (c.OnPhones ? ", for phones" : ", for desktops"));
        game::GameSettings::SetMobileOverride(c.Phone);
        engine::SceneObject& object = CurrentScene().CreateObject("Help");
        object.SetActive(false); // filled in first, then shown, as a loaded tree is
        object.AddComponent<game::PlatformOnly>().OnPhones = c.OnPhones;
        object.SetActive(true);
        Next();
        EXPECT_EQ(object.ActiveSelf(), c.Shown);
        CurrentScene().Destroy(object);
        Next();
    }
}

} // namespace
