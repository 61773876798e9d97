#pragma once
// The scene's UI service: draws the canvases and turns pointers into pointer events. A scene
// gets one through Scene::Service<UiSystem>(); enabling a Canvas makes it. It draws in the
// scene's RenderSystem overlay event (OnOverlay), over the 3D views.
//
// Pointers. Whoever reads the devices feeds every pointer once per frame, before the
// scene's begin-frame phase: each touch as its own pointer (id: its small slot number) and
// the mouse as one more (MousePointerId). SetPointer gives its position and whether it is
// pressed; ReleasePointer says it is gone (a lifted finger). BeginFrame then runs
// ProcessPointers, which for each pointer, in this order:
//   - hover: finds the hover target, the nearest object from the topmost raycast target
//     under the pointer upwards with an enter or exit handler; when it changed, sends exit
//     to the old one and enter to the new one. This happens whether the pointer is pressed
//     or not, so a finger sliding across buttons enters and exits each.
//   - press: on a new press, the press target is the nearest object upwards with a down,
//     up or click handler; it gets down. The drag target, the nearest object upwards with a
//     begin-drag, drag or end-drag handler, is fixed at the same moment.
//   - drag: once the pointer has moved DragThreshold pixels from its press position, the
//     drag target gets begin-drag and then drag events; the first drag delta is the whole
//     movement since the press, later ones the movement since the previous frame, so the
//     deltas add up to the pointer's movement.
//   - release: the press target gets up (wherever the pointer is), then click if the
//     pointer's press target under it is still the same object, then the drag target gets
//     end-drag if a drag began.
//   - gone: after ReleasePointer, a pressed pointer is released as above, then its hover
//     target gets exit. A press and a release fed within one frame still give down, up
//     and click; a slot taken again before processing finishes the old pointer at once.
// Events go to every active and enabled component of the target object implementing the
// handler interface. A target that was deactivated or disabled in between gets nothing:
// disabling a widget does not itself send up or exit (a widget that wants them sends them
// from its own disable hook).
//
// Raycasts. Canvases are tested from the highest sort order down and, inside one, elements
// from the last drawn to the first; the first Graphic that is active and enabled, has
// RaycastTarget set and contains the point is hit. Transparent graphics are hit too.
//
// Drawing. BuildOverlay draws the root canvases in sort order and, inside each, active
// objects in hierarchy order (an object's graphics in component order, then its children),
// so children draw over their parents. Inactive subtrees cost nothing; disabled graphics and
// graphics whose colour times tint has zero alpha are skipped. Each canvas keeps the list of
// its enabled graphics in that order, remade only when a graphic is enabled or disabled, a
// canvas comes or goes, or a parent or sibling order changes, so a frame does not walk the
// tree; raycasts read the same lists backwards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneService.h"

namespace engine {

class Canvas;
class Graphic;
class OverlayBatch;
class Scene;
class SceneObject;
class Transform;

class UiSystem : public SceneService {
public:
    static constexpr int MousePointerId = -1;

    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The screen's size in pixels, shared by every canvas (the window's size). Default 1280 x 720.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();

    // Pointer feed (see above). `button` is reported in the events (0: left or a touch).
    void SetPointer(int id, Vector2 position, bool pressed, int button = 0);
    void ReleasePointer(int id);
    // Turns what was fed since the last call into events; BeginFrame calls it.
    void ProcessPointers();
    // Pixels a pressed pointer must move before a drag begins.
    float DragThreshold = 5;
    // Pointers known (fed and not yet gone).
    std::size_t PointerCount() const { return _Pointers.size(); }
    // The object a pointer hovers or pressed (its hover or press target), or null.
    SceneObject* HoverTarget(int id) const;
    SceneObject* PressTarget(int id) const;

    // The topmost raycast target at a screen point, or null.
    Graphic* Raycast(Vector2 screenPoint) const;
    // Every raycast target at the point, topmost first (appended to `out`).
    void RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& out) const;
    // True when some raycast target of an enabled canvas lies under the point.
    bool IsPointerOverUi(Vector2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

    // Appends this frame's UI, in screen pixels. Does not allocate once the batch and the
    // texts' glyph buffers have grown.
    void BuildOverlay(OverlayBatch& batch);

    // Enabled canvases, root or not, in draw order after the latest sort.
    const std::vector<Canvas*>& Canvases() const { return _Canvases; }

    void BeginFrame(Scene&) override { ProcessPointers(); }

    // A graphic started or stopped drawing (its enable and disable hooks call this): the
    // canvases' lists of graphics are remade before they are next used.
    void GraphicsChanged() { ++_GraphicsGeneration; }

private:
    friend class Canvas;

    struct PointerState {
        int Id = 0;
        Vector2 Position{0.f};
        Vector2 Previous{0.f};
        Vector2 PressPosition{0.f};
        int Button = 0;
        bool WantPressed = false; // as last fed
        bool PressFed = false;    // fed pressed at some point since the last processing
        bool Gone = false;        // released by the feed
        bool Known = false;       // processed at least once
        std::uint64_t Feeds = 0;  // feed calls so far
        bool Pressed = false;     // as processed
        bool Dragging = false;
        Ref<SceneObject> Hover;
        Ref<SceneObject> Press;
        Ref<SceneObject> Drag;
    };

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void SortCanvases() const;
    PointerState* FindPointer(int id);
    const PointerState* FindPointer(int id) const;
    void Process(PointerState& pointer);
    SceneObject* HitObject(Vector2 screenPoint) const;
    // The canvas's enabled graphics in draw order, remade when a graphic, a canvas or the
    // hierarchy changed since they were last made.
    const std::vector<Graphic*>& GraphicsOf(Canvas& canvas) const;

    // Sorted lazily (sort orders are public fields), hence mutable.
    mutable std::vector<Canvas*> _Canvases;
    std::vector<PointerState> _Pointers;
    std::uint64_t _GraphicsGeneration = 1;
    // Read by the overlay subscription, which may outlive this system during scene teardown.
    std::shared_ptr<bool> _Alive = std::make_shared<bool>(true);
};

} // namespace engine
