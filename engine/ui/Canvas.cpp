/*
 * Works out how many pixels a canvas unit covers and ties the canvas to its RectTransform and the
 * scene's UiSystem while it is enabled. OnEnable points the RectTransform back at this canvas and
 * registers with UiSystem; OnDisable undoes both.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::ScaleFor(Vector2 screenPixels, Vector2 referenceResolution, float match) {
    if (screenPixels.x <= 0 || screenPixels.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.f;
    // Blending the logarithms keeps 0.5 fair: a screen twice as wide and half as high as the
    // reference gives 1, not 1.25.
    const float widthLog = std::log2(screenPixels.x / referenceResolution.x);
    const float heightLog = std::log2(screenPixels.y / referenceResolution.y);
    // A 1600 x 600 screen against 800 x 600 has logarithms 1 and 0; a match of 0.5 gives 2^0.5,
    // about 1.41.
    return std::exp2(math::Lerp(widthLog, heightLog, match));
}

float Canvas::Scale() const { return ScaleFor(UiSystem::ScreenSize(), ReferenceResolution, MatchWidthOrHeight); }

Vector2 Canvas::Size() const { return UiSystem::ScreenSize() / Scale(); }

bool Canvas::IsRootCanvas() const {
    // Walks all ancestors, not just the parent; a disabled canvas among them does not count.
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        const Canvas* outer = t->GetObject().GetComponent<Canvas>();
        if (outer != nullptr && outer->Enabled()) return false;
    }
    return true;
}

RectTransform* Canvas::GetRectTransform() const {
    if (!_Rect) _Rect = GetComponent<RectTransform>();
    return _Rect.Get();
}

void Canvas::OnCreate() {
    if (GetComponent<RectTransform>() == nullptr) GetObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    if (RectTransform* rect = GetRectTransform()) {
        rect->_Canvas = this;
        rect->MarkDirty();
    }
    GetObject().GetScene().Service<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
    // Uses the cached reference without looking one up, and lets go of the RectTransform only if
    // it still points at this canvas.
    if (RectTransform* rect = _Rect.Get(); rect != nullptr && rect->_Canvas == this) {
        rect->_Canvas = nullptr;
        rect->MarkDirty();
    }
    // The scene may be tearing down its services; never create one here.
    if (UiSystem* system = GetObject().GetScene().FindService<UiSystem>()) system->RemoveCanvas(*this);
}

} // namespace engine
