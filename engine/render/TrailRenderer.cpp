#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void TrailRenderer::OnEnable() {
    GetObject().GetScene().Service<RenderSystem>().Add(*this);
    // The first point will be where the object was when it started to lay points.
    if (PositionCount() == 0) {
        _Anchor = GetTransform().Position();
        _HasAnchor = true;
    }
}

void TrailRenderer::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
}

void TrailRenderer::Clear() {
    _Points.clear();
    _First = 0;
    _Anchor = GetTransform().Position();
    _HasAnchor = true;
    _Bounds = engine::Bounds{};
}

void TrailRenderer::UpdatePoints(double now) {
    _Now = now;
    while (_First < _Points.size() && now - _Points[_First].Born >= static_cast<double>(Time)) ++_First;
    // All aged out: the next point measures from where the newest one was laid.
    if (_First != 0 && _First == _Points.size()) _Anchor = _Points.back().Position;
    // Close the gap at the front once it is half the buffer: amortised, and no allocation.
    if (_First > 0 && _First * 2 >= _Points.size()) {
        _Points.erase(_Points.begin(), _Points.begin() + static_cast<std::ptrdiff_t>(_First));
        _First = 0;
    }
    _Head = GetTransform().Position();
    if (!_HasAnchor) {
        _Anchor = _Head;
        _HasAnchor = true;
    }
    const bool empty = PositionCount() == 0;
    if (Emitting) {
        const Vector3 last = empty ? _Anchor : _Points.back().Position;
        if (glm::distance(_Head, last) >= std::max(MinVertexDistance, 1e-5f)) {
            if (empty) _Points.push_back({_Anchor, now});
            _Points.push_back({_Head, now});
        }
    }
    // Not emitting, the trail starts again from wherever the object is when emission resumes.
    if (!Emitting && PositionCount() == 0) _Anchor = _Head;
    RefreshBounds();
}

void TrailRenderer::RefreshBounds() {
    _Bounds = engine::Bounds{};
    if (PositionCount() == 0) return;
    for (std::size_t i = _First; i < _Points.size(); ++i) _Bounds.Encapsulate(_Points[i].Position);
    _Bounds.Encapsulate(_Head);
    _Bounds.Expand(std::max(std::abs(StartWidth), std::abs(EndWidth)) * 0.5f);
}

void TrailRenderer::Pack(std::vector<TrailVertex>& out) const {
    const int count = PositionCount();
    if (count == 0) return;
    const float lifetime = std::max(Time, 1e-4f);
    // Newest first: the head (the object), then the points back to the oldest.
    const bool withHead = Emitting && glm::distance(_Head, _Points.back().Position) > 1e-4f;
    const int total = count + (withHead ? 1 : 0);
    if (total < 2) return;
    auto pointAt = [&](int k) -> Vector3 {
        if (withHead) {
            if (k == 0) return _Head;
            --k;
        }
        return _Points[_Points.size() - 1 - static_cast<std::size_t>(k)].Position;
    };
    auto ageAt = [&](int k) -> float {
        if (withHead) {
            if (k == 0) return 0.f;
            --k;
        }
        return static_cast<float>(_Now - _Points[_Points.size() - 1 - static_cast<std::size_t>(k)].Born);
    };
    for (int k = 0; k < total; ++k) {
        const Vector3 position = pointAt(k);
        const Vector3 toward = k + 1 < total ? pointAt(k + 1) : position;
        const Vector3 from = k > 0 ? pointAt(k - 1) : position;
        Vector3 tangent = from - toward;
        const float length = glm::length(tangent);
        tangent = length > 1e-6f ? tangent / length : Vector3(0, 0, 1);
        const float u = std::clamp(ageAt(k) / lifetime, 0.f, 1.f);
        const float half = math::LerpUnclamped(StartWidth, EndWidth, u) * 0.5f;
        const Color tint = Color::Lerp(StartColor, EndColor, u);
        out.push_back({position, half, tangent, u, tint});
        out.push_back({position, -half, tangent, u, tint});
    }
}

} // namespace engine
