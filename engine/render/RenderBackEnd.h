#pragma once
// What draws a frame for a RenderSystem: the OpenGL device of a Window, or the null back end
// that draws nothing. The system does all bookkeeping itself (culling, visibility, sorting,
// particle and trail simulation, the overlay event), so game code behaves the same with
// either. Per frame: BeginFrame, DrawView once per camera in depth order, DrawOverlay,
// EndFrame. Presenting the image (swapping buffers) is the window's job.
#include <string>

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

    // Checks the device after every pass of a frame (one error line naming the pass for each
    // fault) instead of once at its end; for tests, as the check can stall a GPU's pipeline.
    virtual void SetPassChecks(bool /*enabled*/) {}
    // Draws the views into the 8-bit image a device without float colour buffers gets, even
    // where half floats would do; for tests of that path.
    virtual void SetEightBitImage(bool /*eightBit*/) {}
    // What the device said while compiling and linking the shaders, empty when it said nothing.
    virtual const std::string& ShaderLog() const {
        static const std::string none;
        return none;
    }
};

} // namespace engine
