#pragma once
// What draws a frame for a RenderSystem: the OpenGL device of a Window, or the null back end
// that draws nothing. The system does all bookkeeping itself (culling, visibility, sorting,
// particle and trail simulation, the overlay event), so game code behaves the same with
// either. Per frame: BeginFrame, DrawView once per camera in depth order, DrawOverlay,
// EndFrame. Presenting the image (swapping buffers) is the window's job.
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderView.h"

namespace engine {

class RenderBackEnd {
public:
    virtual ~RenderBackEnd() = default;

    // Size of the image drawn into, in pixels (a window follows its resizes).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Whether the back end wants the sun's shadow map in the views.
    virtual bool SupportsShadows() const { return false; }

    virtual void BeginFrame(const RenderFrame& frame) = 0;
    virtual void DrawView(const RenderView& view) = 0;
    // Screen-space triangles over everything, commands in order.
    virtual void DrawOverlay(const OverlayBatch& batch) = 0;
    virtual void EndFrame() = 0;
};

} // namespace engine
