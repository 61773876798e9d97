/*
 * Checks three sides of the UI system: what it draws and in which order, which graphic a point
 * hits, and which events pointers turn into. Pointer tests feed states with SetPointer and
 * ReleasePointer, then ProcessPointers calls the handlers. Recorder components write those calls
 * into one journal owned by the fixture, so a frame is compared as an ordered list of strings.
 * Drawing tests give each image its own colour and read the tints back from the batch. Allocation
 * tests rely on the global operator new replaced here, which counts only while a flag is on.
 */
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "tests/engine/ui/UiFixture.h"

// Counts heap allocations while a test asks for it (the frame's draw data must allocate
// nothing). Sanitizers bring their own allocator, so there the counting tests are skipped.
#if defined(__SANITIZE_ADDRESS__)
#define WHEELHOUSE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WHEELHOUSE_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef WHEELHOUSE_COUNTS_ALLOCATIONS
// Reached when neither check above set the macro. At 0 the operators below are left out and the
// counting tests skip themselves at run time.
#define WHEELHOUSE_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Both are atomic because the replaced operator new serves the whole program, whichever thread
// allocates. Their constant initial values also make them usable by allocations that happen before
// main.
std::atomic<long> allocations{0};
std::atomic<bool> countAllocations{false};
} // namespace

#if WHEELHOUSE_COUNTS_ALLOCATIONS
// Kept out of line: once inlined into a caller, GCC takes the free() for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both forms of delete must give it
// back with free.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace engine {
namespace {

constexpr int Mouse = UiSystem::MousePointerId;

// Writes every event it gets into a shared journal: "down A 0" (kind, object, pointer).
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Shared by the recorders of a test, which keeps the order of events between different
    // objects. It must be set before the first event arrives, because Note writes through it.
    std::vector<std::string>* Journal = nullptr;
    // Full copies of this object's own events, for checking deltas and positions. Frame does not
    // empty this list, so a test that counts from a certain moment clears it itself.
    std::vector<PointerEvent> Events;
    std::function<void(const std::string&)> OnEvent;

    void OnPointerEnter(const PointerEvent& e) override { Note("enter", e); }
    void OnPointerExit(const PointerEvent& e) override { Note("exit", e); }
    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
    void OnBeginDrag(const PointerEvent& e) override { Note("begin", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag", e); }
    void OnEndDrag(const PointerEvent& e) override { Note("end", e); }

private:
    void Note(const std::string& kind, const PointerEvent& e) {
        Journal->push_back(kind + " " + GetObject().Name + " " + std::to_string(e.PointerId));
        Events.push_back(e);
        // Runs last, so the event is already recorded when the hook changes the scene or destroys
        // this very object.
        if (OnEvent) OnEvent(kind);
    }
};

// Implements the click interface alone, so its object can own a press without logging any down or
// up.
class ClickOnly : public Component, public IPointerClickHandler {
public:
    std::vector<std::string>* Journal = nullptr;
    void OnPointerClick(const PointerEvent& e) override {
        Journal->push_back("click " + GetObject().Name + " " + std::to_string(e.PointerId));
    }
};

class UiSystemTest : public uitest::UiFixture {
protected:
    using Journal = std::vector<std::string>;

    // Two 100 x 100 targets side by side: A at (0, 0), B at (200, 0).
    void MakeTargets() {
        Canvas& canvas = MakeCanvas();
        A = &Record(MakeImage("A", canvas, {0, 0}, {100, 100}));
        B = &Record(MakeImage("B", canvas, {200, 0}, {100, 100}));
    }
    Recorder& Record(Component& on) {
        auto& recorder = on.GetObject().AddComponent<Recorder>();
        // The recorder keeps a pointer to the fixture's list, so every recorder made here writes
        // into the same journal.
        recorder.Journal = &Events;
        return recorder;
    }
    // Feeds, processes, and gives the events of that frame.
    Journal Frame(const std::function<void(UiSystem&)>& feed) {
        // Cleared before feeding so that the result holds this frame's events only. The feed has
        // to come before ProcessPointers, which is where the handlers run. The list is returned as
        // a copy, and the next call cannot change an earlier result.
        Events.clear();
        feed(Ui());
        Ui().ProcessPointers();
        return Events;
    }

    Journal Events;
    // Set by MakeTargets. After a Runtime reset both point at objects that are gone, until
    // MakeTargets is called again.
    Recorder* A = nullptr;
    Recorder* B = nullptr;
};

// Gives one tint per quad, in draw order. A quad takes four vertices and the first one stands for
// it: 8 vertices give two tints, read at indexes 0 and 4.
std::vector<Color> TintsOfQuads(const OverlayBatch& batch) {
    std::vector<Color> tints;
    for (std::size_t i = 0; i < batch.Vertices().size(); i += 4) tints.push_back(batch.Vertices()[i].Tint);
    return tints;
}

const Color Red{1, 0, 0, 1}, Green{0, 1, 0, 1}, Blue{0, 0, 1, 1}, Grey{0.5f, 0.5f, 0.5f, 1}, Invisible{1, 1, 1, 0};

// Back, at -1, draws first with its child over it. Front and Tie share order 5, so the one enabled
// earlier comes first, which gives Blue, Green, Red, Grey.
TEST_F(UiSystemTest, CanvasesDrawInSortOrderAndChildrenOverParents) {
    Canvas& front = MakeCanvas("Front", 5);
    Canvas& back = MakeCanvas("Back", -1);
    Canvas& tie = MakeCanvas("Tie", 5); // enabled after Front: drawn after it
    MakeImage("Red", front, {0, 0}, {10, 10}, Red);
    Image& parent = MakeImage("Blue", back, {0, 0}, {10, 10}, Blue);
    MakeImage("Green", parent, {0, 0}, {5, 5}, Green);
    MakeImage("Grey", tie, {0, 0}, {10, 10}, Grey);
    EXPECT_EQ(TintsOfQuads(Build()), (std::vector<Color>{Blue, Green, Red, Grey}));
    // Changed on a live canvas, with nothing else told about it: the next build must sort again
    // and put Red after Grey.
    front.SortOrder = 10;
    EXPECT_EQ(TintsOfQuads(Build()), (std::vector<Color>{Blue, Green, Grey, Red}));
}

TEST_F(UiSystemTest, OnlyActiveEnabledVisibleGraphicsDraw) {
    struct Case {
        const char* Name;
        std::function<void(Canvas&, Image& parent, Image& child)> Hide;
        // How many of the two images are still drawn. Deactivating or destroying the parent object
        // takes the child along and leaves 0, while disabling only the parent's image, or making
        // it transparent, leaves the child and gives 1.
        std::size_t Quads;
    };
    const Case cases[] = {
        {"everything visible", [](Canvas&, Image&, Image&) {}, 2},
        {"child deactivated", [](Canvas&, Image&, Image& c) { c.GetObject().SetActive(false); }, 1},
        {"parent deactivated", [](Canvas&, Image& p, Image&) { p.GetObject().SetActive(false); }, 0},
        {"parent image disabled", [](Canvas&, Image& p, Image&) { p.SetEnabled(false); }, 1},
        {"transparent colour", [](Canvas&, Image& p, Image&) { p.Color.a = 0; }, 1},
        {"transparent tint", [](Canvas&, Image&, Image& c) { c.SetTint(Invisible); }, 1},
        {"canvas disabled", [](Canvas& canvas, Image&, Image&) { canvas.SetEnabled(false); }, 0},
        {"canvas object deactivated", [](Canvas& canvas, Image&, Image&) { canvas.GetObject().SetActive(false); }, 0},
        {"parent destroyed", [](Canvas&, Image& p, Image&) { p.GetObject().GetScene().Destroy(p.GetObject()); }, 0},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty scene; otherwise the canvas of the case before would add
        // its quads to the count.
        Runtime::Get().Reset();
        Canvas& canvas = MakeCanvas();
        Image& parent = MakeImage("Parent", canvas, {0, 0}, {10, 10});
        Image& child = MakeImage("Child", parent, {0, 0}, {5, 5});
        c.Hide(canvas, parent, child);
        EXPECT_EQ(Build().Vertices().size(), c.Quads * 4) << c.Name;
    }
}

TEST_F(UiSystemTest, DrawsInTheRenderersOverlayEveryFrame) {
    Canvas& canvas = MakeCanvas();
    MakeImage("Badge", canvas, {0, 0}, {10, 10}, Red);
    // Runs a real frame instead of calling Build, so the link between the UI and the renderer is
    // tested as well.
    Frames(1);
    const RenderSystem& renderer = CurrentScene().Service<RenderSystem>();
    EXPECT_EQ(renderer.Stats().OverlayCommands, 1);
    // The second frame shows that the overlay is made anew: the command from the first frame must
    // not linger.
    canvas.GetObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(renderer.Stats().OverlayCommands, 0);
}

TEST_F(UiSystemTest, BuildingTheOverlayAllocatesNothingOnceBuffersHaveGrown) {
    if (!WHEELHOUSE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under sanitizers";
    ASSERT_TRUE(Font::Default().IsLoaded());
    Canvas& canvas = MakeCanvas();
    // Mixes plain images, filled images and text so that different ways of making vertices are
    // measured. The fill runs from 0.3 at i = 0 to 0.87 at i = 19, so each gauge is partly filled.
    for (int i = 0; i < 20; ++i) {
        Image& panel = MakeImage("Panel", canvas, {10.f * i, 0}, {50, 50});
        auto& gauge = MakeImage("Gauge", panel, {0, 0}, {40, 40});
        gauge.Type = ImageType::Filled;
        gauge.FillAmount = 0.3f + 0.03f * i;
        auto& label = MakeElement("Label", panel, {0, 0}, {50, 20}).GetObject().AddComponent<Text>();
        label.SetText("Lap " + std::to_string(i));
    }
    // The same batch serves every build, because its grown buffers are what the test is about. The
    // first build grows them, and the second gives the vertex count to compare with.
    OverlayBatch batch;
    Ui().BuildOverlay(batch);
    batch.Clear();
    Ui().BuildOverlay(batch);
    const std::size_t vertices = batch.Vertices().size();
    batch.Clear();

    // The counter is set to zero before counting starts, and counting stops before the
    // expectations, so that only BuildOverlay is measured and not the test framework.
    allocations = 0;
    countAllocations = true;
    Ui().BuildOverlay(batch);
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
    // An equal vertex count shows that the measured build did the full work and was not cheap
    // because it drew less.
    EXPECT_EQ(batch.Vertices().size(), vertices);
}

TEST_F(UiSystemTest, ProcessingAStillPointerAllocatesNothing) {
    if (!WHEELHOUSE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under sanitizers";
    MakeTargets();
    // Two frames come first, one that enters A and one that moves inside it, so the measured frame
    // repeats a known position with no event to send.
    Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {50, 50}, false); });
    Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {60, 50}, false); });
    allocations = 0;
    countAllocations = true;
    // Called directly instead of through Frame, so that the helper's own function object and
    // journal copy stay out of the count.
    Ui().SetPointer(Mouse, {60, 50}, false);
    Ui().ProcessPointers();
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
}

// Under covers x 0 to 100 and Over 50 to 150, so both contain (75, 50) and the later sibling wins.
// Top covers 90 to 110 both ways on the canvas with the higher sort order, so it wins at (95, 95).
TEST_F(UiSystemTest, RaycastsFindTheTopmostTarget) {
    Canvas& low = MakeCanvas("Low", 0);
    Canvas& high = MakeCanvas("High", 1);
    Image& under = MakeImage("Under", low, {0, 0}, {100, 100});
    Image& over = MakeImage("Over", low, {50, 0}, {100, 100});
    Image& ghost = MakeImage("Ghost", low, {0, 0}, {20, 20});
    ghost.RaycastTarget = false;
    Image& clear = MakeImage("Clear", low, {300, 0}, {10, 10}, {1, 1, 1, 0});
    Image& top = MakeImage("Top", high, {90, 90}, {20, 20});
    struct Case {
        Vector2 Point;
        Graphic* Expected;
    };
    const Case cases[] = {
        {{25, 50}, &under}, {{75, 50}, &over},     {{10, 10}, &under}, // the ghost lets pointers through
        {{305, 5}, &clear},                                            // transparent still catches
        {{95, 95}, &top},   {{500, 500}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ui().Raycast(c.Point), c.Expected) << c.Point.x << ", " << c.Point.y;
        EXPECT_EQ(Ui().IsPointerOverUi(c.Point), c.Expected != nullptr);
    }
    std::vector<Graphic*> all;
    // The full list runs from the topmost graphic down, the reverse of the draw order.
    Ui().RaycastAll({95, 95}, all);
    EXPECT_EQ(all, (std::vector<Graphic*>{&top, &over, &under}));
    over.GetObject().SetActive(false);
    EXPECT_EQ(Ui().Raycast({75, 50}), &under);
    // Over is already inactive here, so without the high canvas the point falls through to Under.
    high.SetEnabled(false);
    EXPECT_EQ(Ui().Raycast({95, 95}), &under);
}

// Each canvas keeps its list of graphics between frames; every kind of change made after a
// frame was drawn must show in the next one, in draw order, and in what raycasts hit.
TEST_F(UiSystemTest, TheKeptListsOfGraphicsFollowEveryChangeBetweenFrames) {
    Canvas& canvas = MakeCanvas();
    Image& red = MakeImage("Red", canvas, {0, 0}, {10, 10}, Red);
    Image& green = MakeImage("Green", red, {0, 0}, {5, 5}, Green);
    Image& blue = MakeImage("Blue", canvas, {0, 0}, {10, 10}, Blue);
    EXPECT_EQ(TintsOfQuads(Build()), (std::vector<Color>{Red, Green, Blue}));
    // Filled by the step that adds the image. Later steps and the raycasts at the end use it, so
    // it is captured by reference and that step has to run first.
    Image* grey = nullptr;
    struct Step {
        const char* Name;
        std::function<void()> Change;
        std::vector<Color> Drawn;
    };
    // The steps build on each other: each one changes the tree the last one left, so they cannot
    // be reordered alone. Green moves under Blue halfway, which is why destroying Blue at the end
    // removes both and leaves Red.
    const Step steps[] = {
        {"a sibling moved first", [&] { blue.GetTransform().SetAsFirstSibling(); }, {Blue, Red, Green}},
        {"a child deactivated", [&] { green.GetObject().SetActive(false); }, {Blue, Red}},
        {"and activated again", [&] { green.GetObject().SetActive(true); }, {Blue, Red, Green}},
        {"a parent's image disabled", [&] { red.SetEnabled(false); }, {Blue, Green}},
        {"and enabled again", [&] { red.SetEnabled(true); }, {Blue, Red, Green}},
        {"a child moved to another parent",
         [&] { green.GetTransform().SetParent(&blue.GetTransform(), false); },
         {Blue, Green, Red}},
        {"an image added", [&] { grey = &MakeImage("Grey", red, {0, 0}, {10, 10}, Grey); }, {Blue, Green, Red, Grey}},
        {"an image's colour made clear", [&] { grey->Color.a = 0; }, {Blue, Green, Red}},
        {"a parent destroyed with its child", [&] { blue.GetObject().GetScene().Destroy(blue.GetObject()); }, {Red}},
    };
    for (const Step& step : steps) {
        step.Change();
        // Building after every single step matters, since each change then meets lists already
        // kept from the frame before.
        EXPECT_EQ(TintsOfQuads(Build()), step.Drawn) << step.Name;
    }
    // The clear grey image drawn last still catches the pointer; with it gone, the red one does.
    EXPECT_EQ(Ui().Raycast({2, 2}), grey);
    // Grey is a child of Red with the same rectangle, so Red lies directly below it at this point.
    grey->GetObject().SetActive(false);
    EXPECT_EQ(Ui().Raycast({2, 2}), &red);
}

// One SetPointer call, with an optional release in the same frame.
struct FeedStep {
    int Id;
    Vector2 Position;
    bool Pressed;
    bool Release = false; // ReleasePointer after the feed
};
// Expected holds one list of events for each entry in Frames. An empty entry in Frames is a frame
// in which nothing is fed.
struct Scenario {
    const char* Name;
    std::vector<std::vector<FeedStep>> Frames;
    std::vector<std::vector<std::string>> Expected;
};

TEST_F(UiSystemTest, PointersBecomeEvents) {
    const Vector2 onA{50, 50}, onB{250, 50}, nowhere{500, 500};
    // The table fixes the order within a frame: exit before enter when the hover changes, then
    // begin and drag; on release up, then click, then exit. A click needs the release to happen
    // over the pressed object, so sliding from A to B gives up and end but no click. A released
    // pointer leaves what it hovered, while a mouse that only lets go of its button stays and gets
    // no exit.
    const Scenario scenarios[] = {
        {"the mouse slides across",
         {{{Mouse, onA, false}}, {{Mouse, onB, false}}, {{Mouse, nowhere, false}}},
         {{"enter A -1"}, {"exit A -1", "enter B -1"}, {"exit B -1"}}},
        {"a click",
         {{{Mouse, onA, true}}, {{Mouse, onA, false}}, {{Mouse, onA, false}}},
         {{"enter A -1", "down A -1"}, {"up A -1", "click A -1"}, {}}},
        {"pressed, slid off and released elsewhere: no click",
         {{{Mouse, onA, true}}, {{Mouse, onB, true}}, {{Mouse, onB, false}}},
         {{"enter A -1", "down A -1"},
          {"exit A -1", "enter B -1", "begin A -1", "drag A -1"},
          {"up A -1", "end A -1"}}},
        {"a tap within one frame",
         {{{0, onA, true, true}}},
         {{"enter A 0", "down A 0", "up A 0", "click A 0", "exit A 0"}}},
        {"a lifted finger exits",
         {{{0, onA, true}}, {{0, onA, true, true}}, {}},
         {{"enter A 0", "down A 0"}, {"up A 0", "click A 0", "exit A 0"}, {}}},
        {"two fingers at once",
         {{{0, onA, true}, {1, onB, true}}, {{1, onB, true, true}}, {{0, onA, true, true}}},
         {{"enter A 0", "down A 0", "enter B 1", "down B 1"},
          {"up B 1", "click B 1", "exit B 1"},
          {"up A 0", "click A 0", "exit A 0"}}},
        {"a slot taken again before processing",
         {{{0, onA, true}}, {{0, onA, true, true}, {0, onB, true}}},
         {{"enter A 0", "down A 0"}, {"up A 0", "click A 0", "exit A 0", "enter B 0", "down B 0"}}},
        {"pressed over nothing, released over A",
         {{{Mouse, nowhere, true}}, {{Mouse, onA, true}}, {{Mouse, onA, false}}},
         {{}, {"enter A -1"}, {}}},
    };
    for (const Scenario& scenario : scenarios) {
        // Each scenario needs fresh targets and no hover or press left over from the one before.
        Runtime::Get().Reset();
        MakeTargets();
        // The loop uses one index for both lists, so they must be equally long.
        ASSERT_EQ(scenario.Frames.size(), scenario.Expected.size()) << scenario.Name;
        for (std::size_t frame = 0; frame < scenario.Frames.size(); ++frame) {
            const auto got = Frame([&](UiSystem& ui) {
                for (const FeedStep& step : scenario.Frames[frame]) {
                    ui.SetPointer(step.Id, step.Position, step.Pressed);
                    // Comes after SetPointer so that one step can press and lift at once: a tap in
                    // a single frame still gives enter, down, up, click and exit.
                    if (step.Release) ui.ReleasePointer(step.Id);
                }
            });
            EXPECT_EQ(got, scenario.Expected[frame]) << scenario.Name << ", frame " << frame;
        }
    }
}

TEST_F(UiSystemTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    Canvas& canvas = MakeCanvas();
    Image& button = MakeImage("Button", canvas, {0, 0}, {100, 100});
    Record(button);
    // Covers x 10 to 60 and y 10 to 30, so the pointer at (20, 15) hits the label first and the
    // events must climb to the button.
    Image& label = MakeImage("Label", button, {10, 10}, {50, 20}); // no handler of its own
    Image& icon = MakeImage("Icon", button, {70, 70}, {20, 20});
    auto& click = icon.GetObject().AddComponent<ClickOnly>();
    click.Journal = &Events;
    (void)label;
    EXPECT_EQ(Frame([](UiSystem& ui) {
                  ui.SetPointer(Mouse, {20, 15}, true);
              }),
              (Journal{"enter Button -1", "down Button -1"}));
    EXPECT_EQ(Frame([](UiSystem& ui) {
                  ui.SetPointer(Mouse, {20, 15}, false);
              }),
              (Journal{"up Button -1", "click Button -1"}));
    // Over the icon the hover target is still the button, but presses belong to the icon.
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {75, 75}, true); }), Journal{});
    // The click handler alone makes the icon the press target. It has no down handler, and the
    // button is not sent the down in its place, so the journal above is empty.
    EXPECT_EQ(Ui().PressTarget(Mouse), &icon.GetObject());
    EXPECT_EQ(Ui().HoverTarget(Mouse), &button.GetObject());
    // Up is not sent to the button either, since the press never belonged to it.
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {75, 75}, false); }), (Journal{"click Icon -1"}));
}

TEST_F(UiSystemTest, DragDeltasAreCanvasUnitsAndAddUpToTheMovement) {
    // Twice the canvas reference in both directions, so A now covers 200 x 200 pixels and the
    // whole drag stays on it. That is why the release further down still gives a click.
    UiSystem::SetScreenSize({1600, 1200}); // canvas scale 2
    MakeTargets();
    Ui().DragThreshold = 5;
    Frame([](UiSystem& ui) { ui.SetPointer(0, {100, 100}, true); });
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {104, 100}, true); }), Journal{}) << "under the threshold";
    // Drops the enter and down so that the indexes below start at the drag: 0 begin, 1 and 2 drag,
    // 3 up, 4 click, 5 end.
    A->Events.clear();
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {110, 100}, true); }), (Journal{"begin A 0", "drag A 0"}));
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {110, 100}, true); }), Journal{}) << "no movement, no drag";
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {116, 96}, true); }), (Journal{"drag A 0"}));
    EXPECT_EQ(Frame([](UiSystem& ui) {
                  ui.SetPointer(0, {116, 96}, false);
              }),
              (Journal{"up A 0", "click A 0", "end A 0"}));
    ASSERT_EQ(A->Events.size(), 6u);
    EXPECT_EQ(A->Events[0].Delta, Vector2(5, 0)) << "begin: the movement since the press, in canvas units";
    EXPECT_EQ(A->Events[1].Delta, Vector2(5, 0));
    // From (110, 100) to (116, 96) is (6, -4) in pixels, and halved by the scale it is (3, -2).
    EXPECT_EQ(A->Events[2].Delta, Vector2(3, -2));
    EXPECT_EQ(A->Events[1].Position, Vector2(110, 100)) << "positions stay in pixels";
    EXPECT_EQ(A->Events[2].PressPosition, Vector2(100, 100));
    Vector2 total{0.f};
    // Adds the two drag events only. Begin carries the same (5, 0) as the first drag and would
    // count it twice. The sum (8, -2) times the scale of 2 is the (16, -4) the pointer moved.
    for (int i = 1; i <= 2; ++i) total += A->Events[i].Delta;
    EXPECT_EQ(total * 2.f, Vector2(16, -4));
}

TEST_F(UiSystemTest, DisablingAWidgetSendsNoUpOrExit) {
    struct Case {
        const char* Name;
        std::function<void(Recorder&)> Disable, Enable;
    };
    // Switching off the object and switching off only the handler must look the same to the
    // pointer.
    const Case cases[] = {
        {"object deactivated", [](Recorder& r) { r.GetObject().SetActive(false); },
         [](Recorder& r) { r.GetObject().SetActive(true); }},
        {"handler disabled", [](Recorder& r) { r.SetEnabled(false); }, [](Recorder& r) { r.SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        MakeTargets();
        Frame([](UiSystem& ui) { ui.SetPointer(0, {50, 50}, true); });
        c.Disable(*A);
        // The finger is still down in this frame and lifted in the next; neither may reach the
        // disabled widget, not even as a late up or exit.
        EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {50, 50}, true); }), Journal{}) << c.Name;
        EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(0, {50, 50}, false); }), Journal{}) << c.Name;
        c.Enable(*A);
        const auto back = Frame([](UiSystem& ui) { ui.SetPointer(0, {50, 50}, true); });
        // Only the last event is compared, so an enter sent ahead of the down does not matter.
        EXPECT_EQ(back.back(), "down A 0") << c.Name;
    }
}

TEST_F(UiSystemTest, ADestroyedTargetGetsNothing) {
    MakeTargets();
    Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {50, 50}, true); });
    // Destroyed while pressed and hovered. The release over B must then give no exit, up or click
    // for A, only the enter for B, and the press target must read as null.
    CurrentScene().Destroy(A->GetObject());
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {250, 50}, false); }), (Journal{"enter B -1"}));
    EXPECT_EQ(Ui().PressTarget(Mouse), nullptr);
}

TEST_F(UiSystemTest, HandlersMayChangeTheUiWhileEventsAreSent) {
    MakeTargets();
    // A click on A destroys A, deactivates B and adds a handler to A's object.
    A->OnEvent = [this](const std::string& kind) {
        if (kind != "click") return;
        // Added before the object is destroyed. The new handler must not receive the click that is
        // being sent, so "click A" appears once in the journal.
        A->GetObject().AddComponent<ClickOnly>().Journal = &Events;
        B->GetObject().SetActive(false);
        CurrentScene().Destroy(A->GetObject());
    };
    Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {50, 50}, true); });
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {50, 50}, false); }), (Journal{"up A -1", "click A -1"}));
    // B is inactive and A is gone, so moving from one place to the other gives neither an exit nor
    // an enter.
    EXPECT_EQ(Frame([](UiSystem& ui) { ui.SetPointer(Mouse, {250, 50}, false); }), Journal{});
}

// Writes down whether the frame's click had already arrived when its update hook ran.
class ClickWatcher : public Component {
public:
    Recorder* Watched = nullptr;
    bool SawClickInUpdate = false;
    void OnUpdate() override {
        // The first check guards back(): a recorder writes its journal and its own list together,
        // so an event in one means an entry in the other. After the pressing frame the last entry
        // is "down A -1" and gives false; after the release it is the click and gives true.
        SawClickInUpdate = !Watched->Events.empty() && Watched->Journal->back() == "click A -1";
    }
};

TEST_F(UiSystemTest, TheFramesBeginPhaseDeliversEventsBeforeUpdateHooks) {
    MakeTargets();
    auto& watcher = CurrentScene().CreateObject("Watcher").AddComponent<ClickWatcher>();
    watcher.Watched = A;
    // Only feeds the state; the frame itself has to process it, before the update hooks run.
    Ui().SetPointer(Mouse, {50, 50}, true);
    Frames(1);
    Ui().SetPointer(Mouse, {50, 50}, false);
    Frames(1);
    EXPECT_TRUE(watcher.SawClickInUpdate);
    // A mouse with no button held still counts as a pointer. It goes away only after
    // ReleasePointer and one more frame.
    EXPECT_EQ(Ui().PointerCount(), 1u);
    Ui().ReleasePointer(Mouse);
    Frames(1);
    EXPECT_EQ(Ui().PointerCount(), 0u);
}

} // namespace
} // namespace engine
