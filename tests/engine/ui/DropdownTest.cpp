/*
 * Opens, uses and closes a dropdown with simulated clicks, and checks its value, caption and
 * change events. The fixture places a dropdown on a canvas and a second button right where the
 * list will hang, so a click that leaks through the list is counted. Opening builds a separate
 * list object with its own canvas, holding a blocker that catches clicks elsewhere and one button
 * per option. The tests look up those buttons to check the layout, and send clicks by screen
 * position.
 */
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

constexpr int Mouse = UiSystem::MousePointerId;

class DropdownTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Home = &MakeCanvas("Home", 3);
        // A 160 x 30 dropdown whose bottom edge is at y = 400, with a caption inside.
        Image& background = MakeImage("Split", *Home, {100, 400}, {160, 30});
        Choice = &background.GetObject().AddComponent<Dropdown>();
        auto& caption = MakeElement("Caption", background, {0, 0}, {160, 30}).GetObject().AddComponent<Text>();
        Choice->CaptionText = &caption;
        Choice->Options = {"Off", "Horizontal", "Vertical"};
        // The options were written straight to the field after the caption was set, so the caption
        // has to be refreshed by hand.
        Choice->RefreshShownValue();
        Choice->OnValueChanged.Subscribe([this](int value) { Changes.push_back(value); });
        // Something under the list, to prove the list blocks it.
        Under = &MakeImage("Under", *Home, {100, 300}, {160, 100});
        Under->GetObject().AddComponent<Button>().OnClick.Subscribe([this] { ++UnderClicks; });
    }
    // Press and release are processed separately, since a click needs the pointer to be seen down
    // and then up.
    void Click(Vector2 at) {
        Ui().SetPointer(Mouse, at, true);
        Ui().ProcessPointers();
        Ui().SetPointer(Mouse, at, false);
        Ui().ProcessPointers();
    }

    Canvas* Home = nullptr;
    Dropdown* Choice = nullptr;
    Image* Under = nullptr;
    std::vector<int> Changes;
    int UnderClicks = 0;
};

TEST_F(DropdownTest, TheCaptionShowsTheChosenOption) {
    EXPECT_EQ(Choice->CaptionText->GetText(), "Off");
    Choice->SetValue(2);
    EXPECT_EQ(Choice->CaptionText->GetText(), "Vertical");
    // Setting the value it already has raises no event, and the later silent set changes only
    // value and caption. Of the four calls, just 2 and the clamped 0 are reported.
    Choice->SetValue(2);
    Choice->SetValue(-4); // clamped to 0
    Choice->SetValueWithoutNotify(1);
    EXPECT_EQ(Choice->Value(), 1);
    EXPECT_EQ(Choice->CaptionText->GetText(), "Horizontal");
    EXPECT_EQ(Changes, (std::vector<int>{2, 0}));
    // With no options left there is nothing to clamp to, so the value falls to 0 and the caption
    // goes blank.
    Choice->Options.clear();
    Choice->SetValue(5);
    EXPECT_EQ(Choice->Value(), 0);
    EXPECT_EQ(Choice->CaptionText->GetText(), "");
}

TEST_F(DropdownTest, AClickOpensAListOverEverythingBelowIt) {
    Click({150, 415});
    ASSERT_TRUE(Choice->IsExpanded());
    SceneObject& list = *Choice->List();
    const auto* canvas = list.GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->SortOrder, Dropdown::ListSortOrder);
    EXPECT_EQ(Ui().Canvases().back(), canvas) << "drawn last";
    // Three items of the dropdown's height, hanging from its bottom edge.
    std::vector<Button*> items;
    list.GetComponentsInChildren<Button>(items);
    ASSERT_EQ(items.size(), 4u) << "the blocker and one button per option";
    for (int i = 0; i < 3; ++i) {
        // Index 0 is the blocker, so option i is button i + 1. The tops come out at 400, 370 and
        // 340.
        const UiRect rect = items[static_cast<std::size_t>(i + 1)]->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_NEAR(rect.Min.x, 100, 1e-3f);
        EXPECT_NEAR(rect.Max.x, 260, 1e-3f);
        EXPECT_NEAR(rect.Max.y, 400 - 30.f * i, 1e-3f);
        EXPECT_NEAR(rect.Height(), 30, 1e-3f);
    }
    std::vector<Text*> labels;
    list.GetComponentsInChildren<Text>(labels);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1]->GetText(), "Horizontal");
    // y = 385 falls in the first item's 370..400; the second point is off the list, so the blocker
    // takes it.
    EXPECT_EQ(Ui().Raycast({150, 385})->GetObject().Name, "Item 0");
    EXPECT_EQ(Ui().Raycast({700, 50})->GetObject().Name, "Blocker");
}

TEST_F(DropdownTest, PickingAnOptionSetsTheValueAndCloses) {
    Click({150, 415});
    // y = 345 hits the second item and also lies over the button underneath.
    Click({150, 345}); // items span 400..370, 370..340 and 340..310
    EXPECT_FALSE(Choice->IsExpanded());
    EXPECT_EQ(Choice->Value(), 1);
    EXPECT_EQ(Changes, (std::vector<int>{1}));
    EXPECT_EQ(Choice->CaptionText->GetText(), "Horizontal");
    EXPECT_EQ(UnderClicks, 0) << "the list took the click";
    // The dropdown counts as closed at once, but the list object and its canvas stay until the
    // frame ends.
    Frames(1); // the closed list is torn down at the end of the frame
    EXPECT_EQ(CurrentScene().Find("Split List"), nullptr);
    EXPECT_EQ(Ui().Canvases().size(), 1u);
}

TEST_F(DropdownTest, AClickOutsideClosesWithoutAChange) {
    Click({150, 415});
    Click({700, 50});
    EXPECT_FALSE(Choice->IsExpanded());
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(UnderClicks, 0);
    Click({150, 415});
    // The blocker covers the dropdown while the list is open, so this click closes the list and
    // does not reach the dropdown to open it again.
    Click({150, 415}); // on the dropdown itself, now under the blocker
    EXPECT_FALSE(Choice->IsExpanded());
}

TEST_F(DropdownTest, OpensAboveWhenThereIsNoRoomBelow) {
    // The dropdown now covers y 40 to 70. Three items need 90, which does not fit under 40, so the
    // list stands on its top edge and the first item's top is at 70 + 90 = 160.
    Choice->GetComponent<RectTransform>()->SetAnchoredPosition({100, 40});
    Choice->Show();
    std::vector<Button*> items;
    Choice->List()->GetComponentsInChildren<Button>(items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_NEAR(items[1]->GetComponent<RectTransform>()->ScreenRect().Max.y, 70 + 90, 1e-3f);
}

TEST_F(DropdownTest, DisablingClosesAndNotInteractableNeverOpens) {
    Choice->Show();
    // Held from before the dropdown is disabled, so the test can see that the list object itself
    // was destroyed and not just the expanded flag cleared.
    SceneObject* list = Choice->List();
    ASSERT_NE(list, nullptr);
    Choice->SetEnabled(false);
    EXPECT_FALSE(Choice->IsExpanded());
    EXPECT_FALSE(list->IsAlive());
    // Enabled again, so that only the interactable switch can keep the next click from opening the
    // list.
    Choice->SetEnabled(true);
    Choice->SetInteractable(false);
    Click({150, 415});
    EXPECT_FALSE(Choice->IsExpanded());
}

} // namespace
} // namespace engine
