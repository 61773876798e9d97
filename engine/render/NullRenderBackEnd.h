#pragma once
// The back end that draws nothing: a fixed-size screen and counts of what it was given, so
// headless runs and tests exercise exactly the bookkeeping a real frame does.
#include <cstdint>

#include "engine/render/RenderBackEnd.h"

namespace engine {

struct NullRenderCounts {
    std::int64_t Frames = 0;
    int Views = 0; // in the last frame, as every count below
    int OpaqueItems = 0;
    int TransparentItems = 0;
    int ShadowCasters = 0;
    int Lights = 0; // point and spot, summed over views
    int ParticleVertices = 0;
    int TrailVertices = 0;
    int OverlayCommands = 0;
};

class NullRenderBackEnd : public RenderBackEnd {
public:
    explicit NullRenderBackEnd(int width = 1280, int height = 720) : _Width(width), _Height(height) {}

    void SetSize(int width, int height) {
        _Width = width;
        _Height = height;
    }
    int Width() const override { return _Width; }
    int Height() const override { return _Height; }
    // Shadows on: tests and benchmarks then see the shadow bookkeeping a GL frame does.
    bool SupportsShadows() const override { return true; }

    void BeginFrame(const RenderFrame& frame) override;
    void DrawView(const RenderView& view) override;
    void DrawOverlay(const OverlayBatch& batch) override;
    void EndFrame() override {}

    const NullRenderCounts& Counts() const { return _Counts; }

private:
    int _Width;
    int _Height;
    NullRenderCounts _Counts;
};

} // namespace engine
