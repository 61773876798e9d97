/*
 * Draws the scene's canvases and converts fed pointer samples into handler calls. SetPointer and
 * ReleasePointer mostly just record state; ProcessPointers later hands a copy of each pointer to
 * Process, which raycasts, picks targets by walking up the hierarchy and delivers events through
 * Send. Drawing and raycasting share the sorted _Canvases and the graphic lists cached on each
 * canvas, one reading them forwards and the other backwards. Handlers run in the middle of
 * processing and may feed pointers, so nothing may hold a pointer into _Pointers across a Send.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {
namespace {

// One value for the whole program: every UiSystem reads the same size.
Vector2 screenSize{1280.f, 720.f};

// One bit per handler interface, so a single scan of an object answers a query for a whole group.
// A target qualifies when any bit of the mask matches, so an object with only an up handler still
// becomes the press target.
enum HandlerBits : std::uint32_t {
    EnterBit = 1u << 0,
    ExitBit = 1u << 1,
    DownBit = 1u << 2,
    UpBit = 1u << 3,
    ClickBit = 1u << 4,
    BeginDragBit = 1u << 5,
    DragBit = 1u << 6,
    EndDragBit = 1u << 7,
    HoverBits = EnterBit | ExitBit,
    PressBits = DownBit | UpBit | ClickBit,
    DragBits = BeginDragBit | DragBit | EndDragBit,
};

std::uint32_t HandlersOn(const SceneObject& object) {
    std::uint32_t bits = 0;
    for (const auto& component : object.Components()) {
        // Disabled handlers do not count, so an object whose only handler is disabled is passed
        // over and an ancestor can become the target.
        if (!component->IsActiveAndEnabled()) continue;
        const Component* c = component.get();
        if (dynamic_cast<const IPointerEnterHandler*>(c) != nullptr) bits |= EnterBit;
        if (dynamic_cast<const IPointerExitHandler*>(c) != nullptr) bits |= ExitBit;
        if (dynamic_cast<const IPointerDownHandler*>(c) != nullptr) bits |= DownBit;
        if (dynamic_cast<const IPointerUpHandler*>(c) != nullptr) bits |= UpBit;
        if (dynamic_cast<const IPointerClickHandler*>(c) != nullptr) bits |= ClickBit;
        if (dynamic_cast<const IBeginDragHandler*>(c) != nullptr) bits |= BeginDragBit;
        if (dynamic_cast<const IDragHandler*>(c) != nullptr) bits |= DragBit;
        if (dynamic_cast<const IEndDragHandler*>(c) != nullptr) bits |= EndDragBit;
    }
    return bits;
}

// The nearest object from `from` upwards with one of the handlers in `mask`.
SceneObject* FindTarget(SceneObject* from, std::uint32_t mask) {
    if (from == nullptr) return nullptr;
    // The search starts at the object itself: a hit on a label without handlers inside a button
    // resolves to the button.
    for (Transform* t = &from->GetTransform(); t != nullptr; t = t->Parent()) {
        if ((HandlersOn(t->GetObject()) & mask) != 0) return &t->GetObject();
    }
    return nullptr;
}

// Pixels per canvas unit where `object` sits: its outermost enabled canvas's scale.
float ScaleOf(const SceneObject& object) {
    float scale = 1.f;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        const Canvas* canvas = t->GetObject().GetComponent<Canvas>();
        // Overwritten on the way up, so the last enabled canvas found, the outermost, decides.
        // Without one the scale stays 1.
        if (canvas != nullptr && canvas->Enabled()) scale = canvas->Scale();
    }
    return scale;
}

// Sends to every active and enabled handler on the object; `pixelDelta` becomes canvas units.
template <class H>
void Send(const Ref<SceneObject>& target, PointerEvent event, Vector2 pixelDelta,
          void (H::*method)(const PointerEvent&)) {
    SceneObject* object = target.Get();
    // An empty target is ignored, so callers can pass an old or new hover target without testing
    // it.
    if (object == nullptr || !object->ActiveInHierarchy()) return;
    // event is a by-value copy, so this does not alter the caller's. A movement of 30 pixels at
    // scale 2 is reported as 15 canvas units.
    event.Delta = pixelDelta / ScaleOf(*object);
    // Index loop: a handler may add components to its own object.
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        Component* component = object->Components()[i].get();
        // Tested inside the loop because an earlier handler may have disabled this component.
        if (!component->IsActiveAndEnabled()) continue;
        if (H* handler = dynamic_cast<H*>(component)) (handler->*method)(event);
    }
}

// Calls `visit` for every active and enabled graphic below `transform`, in draw order.
template <class Visit>
void Walk(const Transform& transform, Visit& visit) {
    const SceneObject& object = transform.GetObject();
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get());
            graphic != nullptr && graphic->IsActiveAndEnabled()) {
            visit(*graphic);
        }
    }
    for (const Transform* child : transform.Children()) Walk(*child, visit);
}

// Nested canvases stay in _Canvases but are skipped here: Walk from the root canvas already
// collects their graphics, and drawing them separately would paint them twice.
bool Drawable(const Canvas* canvas) { return canvas->IsActiveAndEnabled() && canvas->IsRootCanvas(); }

} // namespace

UiSystem::UiSystem(Scene& scene) {
    // The lambda holds its own share of the flag, so the flag can still be read after this system
    // is destroyed; `this` is used only while it is true.
    scene.Service<RenderSystem>().OnOverlay.Subscribe([this, alive = _Alive](OverlayBatch& batch) {
        if (*alive) BuildOverlay(batch);
    });
}

UiSystem::~UiSystem() { *_Alive = false; }

void UiSystem::SetScreenSize(Vector2 pixels) { screenSize = pixels; }
Vector2 UiSystem::ScreenSize() { return screenSize; }

void UiSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps one entry. A new one goes to the end, so among equal sort orders
    // it draws last.
    if (std::find(_Canvases.begin(), _Canvases.end(), &canvas) == _Canvases.end()) _Canvases.push_back(&canvas);
    GraphicsChanged(); // a canvas turning root or nested changes what the others hold
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(_Canvases, &canvas);
    GraphicsChanged();
}

const std::vector<Graphic*>& UiSystem::GraphicsOf(Canvas& canvas) const {
    // The list is stale when either counter moved: one follows graphics and canvases, the other
    // parent and sibling order. Both stamps are renewed after the walk.
    if (canvas._GraphicsAt != _GraphicsGeneration || canvas._HierarchyAt != Transform::HierarchyGeneration()) {
        canvas._Graphics.clear();
        auto collect = [&canvas](Graphic& graphic) { canvas._Graphics.push_back(&graphic); };
        Walk(canvas.GetTransform(), collect);
        canvas._GraphicsAt = _GraphicsGeneration;
        canvas._HierarchyAt = Transform::HierarchyGeneration();
    }
    return canvas._Graphics;
}

void UiSystem::SortCanvases() const {
    // Insertion sort: stable (ties keep their enabling order), in place and linear when the
    // order did not change, which is every frame but the first.
    for (std::size_t i = 1; i < _Canvases.size(); ++i) {
        // The strict comparison below keeps ties in place. Sort orders 2, 0, 2 become 0, 2, 2: the
        // 0 moves ahead of the first 2, and the last 2 stays behind its equal.
        Canvas* canvas = _Canvases[i];
        std::size_t j = i;
        for (; j > 0 && _Canvases[j - 1]->SortOrder > canvas->SortOrder; --j) _Canvases[j] = _Canvases[j - 1];
        _Canvases[j] = canvas;
    }
}

void UiSystem::BuildOverlay(OverlayBatch& batch) {
    // SortOrder can change without notice to this class, so the order is checked on each use.
    SortCanvases();
    for (Canvas* canvas : _Canvases) {
        if (!Drawable(canvas)) continue;
        for (Graphic* graphic : GraphicsOf(*canvas)) {
            // Destroyed this frame: still listed until its teardown.
            if (graphic->IsActiveAndEnabled() && graphic->DrawColor().a > 0) graphic->Draw(batch);
        }
    }
}

Graphic* UiSystem::Raycast(Vector2 screenPoint) const {
    SortCanvases();
    // Reverse draw order, so the first match is the one painted on top.
    for (auto it = _Canvases.rbegin(); it != _Canvases.rend(); ++it) {
        if (!Drawable(*it)) continue;
        const std::vector<Graphic*>& graphics = GraphicsOf(**it);
        for (auto graphic = graphics.rbegin(); graphic != graphics.rend(); ++graphic) {
            if ((*graphic)->IsActiveAndEnabled() && (*graphic)->RaycastTarget && (*graphic)->HitTest(screenPoint)) {
                return *graphic;
            }
        }
    }
    return nullptr;
}

// Applies the same tests in the same order as Raycast, so the first graphic appended is the one
// Raycast would return. `out` is not cleared.
void UiSystem::RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& out) const {
    SortCanvases();
    for (auto it = _Canvases.rbegin(); it != _Canvases.rend(); ++it) {
        if (!Drawable(*it)) continue;
        const std::vector<Graphic*>& graphics = GraphicsOf(**it);
        for (auto graphic = graphics.rbegin(); graphic != graphics.rend(); ++graphic) {
            if ((*graphic)->IsActiveAndEnabled() && (*graphic)->RaycastTarget && (*graphic)->HitTest(screenPoint)) {
                out.push_back(*graphic);
            }
        }
    }
}

SceneObject* UiSystem::HitObject(Vector2 screenPoint) const {
    Graphic* hit = Raycast(screenPoint);
    return hit != nullptr ? &hit->GetObject() : nullptr;
}

// The result points into _Pointers and is invalid once a pointer is added or erased; look it up
// again after running handlers.
UiSystem::PointerState* UiSystem::FindPointer(int id) {
    for (PointerState& pointer : _Pointers) {
        if (pointer.Id == id) return &pointer;
    }
    return nullptr;
}

const UiSystem::PointerState* UiSystem::FindPointer(int id) const {
    return const_cast<UiSystem*>(this)->FindPointer(id);
}

// Inside a handler called from ProcessPointers this still gives the target from before that pass,
// because the processed copy is stored only afterwards. PressTarget behaves the same.
SceneObject* UiSystem::HoverTarget(int id) const {
    const PointerState* pointer = FindPointer(id);
    return pointer != nullptr ? pointer->Hover.Get() : nullptr;
}

SceneObject* UiSystem::PressTarget(int id) const {
    const PointerState* pointer = FindPointer(id);
    return pointer != nullptr ? pointer->Press.Get() : nullptr;
}

void UiSystem::SetPointer(int id, Vector2 position, bool pressed, int button) {
    PointerState* pointer = FindPointer(id);
    if (pointer != nullptr && pointer->Gone) {
        // The slot was freed and taken again before processing: finish the old pointer first.
        PointerState old = *pointer;
        // Removed before Process runs, so handlers that feed this id cannot meet the old entry.
        _Pointers.erase(_Pointers.begin() + (pointer - _Pointers.data()));
        Process(old);
        // Handlers may have fed this id or moved the list, so the earlier pointer cannot be
        // reused.
        pointer = FindPointer(id);
    }
    if (pointer == nullptr) {
        _Pointers.emplace_back();
        pointer = &_Pointers.back();
        pointer->Id = id;
    }
    pointer->Position = position;
    pointer->WantPressed = pressed;
    // Latches until processed. Feeding true and then false in one frame leaves WantPressed false
    // but PressFed true, so Process sends both down and up.
    pointer->PressFed = pointer->PressFed || pressed;
    pointer->Button = button;
    ++pointer->Feeds;
}

// An unknown id is ignored. The position stays as last fed, so the release and exit happen there.
void UiSystem::ReleasePointer(int id) {
    if (PointerState* pointer = FindPointer(id)) {
        pointer->WantPressed = false;
        pointer->Gone = true;
        ++pointer->Feeds;
    }
}

void UiSystem::ProcessPointers() {
    // Each pointer is processed as a copy: handlers may feed pointers and so move the list.
    for (std::size_t i = 0; i < _Pointers.size(); ++i) {
        PointerState pointer = _Pointers[i];
        Process(pointer);
        // Looked up by id because handlers may have reallocated the list or removed the entry.
        PointerState* stored = FindPointer(pointer.Id);
        if (stored == nullptr) continue;
        if (pointer.Gone) {
            _Pointers.erase(_Pointers.begin() + (stored - _Pointers.data()));
            // The next pointer slides into the freed index. At index 0 the unsigned value wraps
            // around, and the loop's ++i brings it back to 0.
            --i;
            continue;
        }
        if (stored->Feeds != pointer.Feeds) {
            // Fed during its own processing: keep what was fed for the next call.
            pointer.Position = stored->Position;
            pointer.WantPressed = stored->WantPressed;
            pointer.PressFed = stored->PressFed;
            pointer.Gone = stored->Gone;
            pointer.Button = stored->Button;
            pointer.Feeds = stored->Feeds;
        }
        *stored = pointer;
    }
}

void UiSystem::Process(PointerState& p) {
    if (!p.Known) {
        // Gives a new pointer a zero first delta; a touch landing at (400, 300) would otherwise
        // seem to have moved there from the origin.
        p.Previous = p.Position;
        p.Known = true;
    }
    const Vector2 frameDelta = p.Position - p.Previous;
    PointerEvent event;
    event.PointerId = p.Id;
    event.Position = p.Position;
    event.Button = p.Button;
    event.PressPosition = p.Pressed ? p.PressPosition : p.Position;

    SceneObject* hit = HitObject(p.Position);
    Ref<SceneObject> hover = FindTarget(hit, HoverBits);
    // Also true when one side is empty, which gives an exit alone or an enter alone.
    if (hover != p.Hover) {
        const Ref<SceneObject> left = p.Hover;
        p.Hover = hover;
        Send(left, event, frameDelta, &IPointerExitHandler::OnPointerExit);
        Send(hover, event, frameDelta, &IPointerEnterHandler::OnPointerEnter);
    }

    if (!p.Pressed && p.PressFed) {
        p.Pressed = true;
        p.Dragging = false;
        p.PressPosition = p.Position;
        event.PressPosition = p.Position;
        // Press and drag targets are found separately from the same hit, so pressing a button
        // inside a draggable list can press the button and drag the list.
        p.Press = FindTarget(hit, PressBits);
        p.Drag = FindTarget(hit, DragBits);
        Send(p.Press, event, frameDelta, &IPointerDownHandler::OnPointerDown);
    }
    // Without this, a tap that was pressed and released in this pass would press again in the
    // next.
    p.PressFed = false;

    if (p.Pressed && p.Drag) {
        // With the default threshold of 5, a press at (100, 100) moved to (103, 104) is exactly 5
        // pixels away and begins a drag with delta (3, 4). Moving on to (105, 104) adds (2, 0),
        // and the sum (5, 4) is the whole movement.
        if (!p.Dragging && glm::length(p.Position - p.PressPosition) >= DragThreshold) {
            p.Dragging = true;
            const Vector2 sincePress = p.Position - p.PressPosition;
            Send(p.Drag, event, sincePress, &IBeginDragHandler::OnBeginDrag);
            Send(p.Drag, event, sincePress, &IDragHandler::OnDrag);
        } else if (p.Dragging && frameDelta != Vector2{0.f}) {
            Send(p.Drag, event, frameDelta, &IDragHandler::OnDrag);
        }
    }

    if (p.Pressed && !p.WantPressed) {
        // Copied first because the state is cleared before any release event is sent.
        const Ref<SceneObject> press = p.Press;
        const Ref<SceneObject> drag = p.Drag;
        const bool dragging = p.Dragging;
        p.Pressed = false;
        p.Dragging = false;
        p.Press.Reset();
        p.Drag.Reset();
        Send(press, event, frameDelta, &IPointerUpHandler::OnPointerUp);
        // The release's own raycast: the up handler may have changed what lies under it.
        if (press && FindTarget(HitObject(p.Position), PressBits) == press.Get()) {
            // Sliding from the button onto its label still clicks, since both resolve to the same
            // press target. A drag does not cancel the click either.
            Send(press, event, frameDelta, &IPointerClickHandler::OnPointerClick);
        }
        // The movement was already reported by the drag events, so the delta is zero.
        if (dragging) Send(drag, event, {0.f, 0.f}, &IEndDragHandler::OnEndDrag);
    }

    // ReleasePointer also cleared WantPressed, so a held pointer has gone through the release
    // above before this exit.
    if (p.Gone) {
        const Ref<SceneObject> left = p.Hover;
        p.Hover.Reset();
        Send(left, event, {0.f, 0.f}, &IPointerExitHandler::OnPointerExit);
    }
    // Updated last, so all events of this pass are based on the same frameDelta.
    p.Previous = p.Position;
}

} // namespace engine
