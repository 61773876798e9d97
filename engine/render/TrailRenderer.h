#pragma once
// A ribbon left behind by its object, in world space. While Emitting, a point is added each
// frame the object has moved at least MinVertexDistance from the last one (a trail that
// stands still adds nothing); each point disappears Time seconds after it was added. The
// ribbon runs from the newest point (StartWidth, StartColor) to the oldest (EndWidth,
// EndColor) and always reaches the object itself. Points stay where they were laid when
// the object is re-parented, moved by its parent or deactivated; Clear() removes them.
// The render system updates every registered trail once per frame with the scaled clock.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderView.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    float Time = 5;                 // s, how long a point lasts
    float MinVertexDistance = 0.1f; // m
    float StartWidth = 1;           // m, at the object
    float EndWidth = 0;             // m, at the oldest point
    engine::Color StartColor;
    engine::Color EndColor{1, 1, 1, 0};
    bool Emitting = true; // false: no new points; old ones still age out
    EffectBlend Blend = EffectBlend::Alpha;

    // Removes every point; the trail starts again from where the object is.
    void Clear();
    // Points laid so far, oldest first (world, m).
    int PositionCount() const { return static_cast<int>(_Points.size() - _First); }
    Vector3 GetPosition(int index) const { return _Points[_First + static_cast<std::size_t>(index)].Position; }

    // Box around the points and the object, grown by half the widest width.
    engine::Bounds Bounds() const override { return _Bounds; }

    // Ages points out and lays new ones at the clock time `now` (s); the render system calls
    // it every frame, tests may call it directly.
    void UpdatePoints(double now);

    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Renderer::Reflect(type);
        type.Field("Time", &TrailRenderer::Time);
        type.Field("MinVertexDistance", &TrailRenderer::MinVertexDistance);
        type.Field("StartWidth", &TrailRenderer::StartWidth);
        type.Field("EndWidth", &TrailRenderer::EndWidth);
        type.Field("StartColor", &TrailRenderer::StartColor);
        type.Field("EndColor", &TrailRenderer::EndColor);
        type.Field("Emitting", &TrailRenderer::Emitting);
        type.Field("Blend", &TrailRenderer::Blend);
    }

private:
    friend class RenderSystem;
    struct Point {
        Vector3 Position;
        double Born; // clock time it was laid (s)
    };
    // Appends the ribbon's vertex pairs (nothing for fewer than two points).
    void Pack(std::vector<TrailVertex>& out) const;
    void RefreshBounds();

    std::vector<Point> _Points; // [_First, end) are live, so ageing out never moves memory
    std::size_t _First = 0;
    Vector3 _Anchor{0.f}; // where the object stood when the trail was last empty
    Vector3 _Head{0.f};   // where the object is now
    double _Now = 0;
    bool _HasAnchor = false;
    engine::Bounds _Bounds;
    std::uint32_t _PackedFirst = 0;
    std::uint32_t _PackedCount = 0;
};

} // namespace engine
