/*
 * Tallies what each frame hands over: BeginFrame() restarts the counts, then every DrawView() adds
 * to them, so they stay readable until the next frame begins.
 */
#include "engine/render/NullRenderBackEnd.h"

namespace engine {

void NullRenderBackEnd::BeginFrame(const RenderFrame& frame) {
    // The frame total is carried across the reset that zeroes the rest.
    const std::int64_t frames = _Counts.Frames + 1;
    _Counts = NullRenderCounts{};
    _Counts.Frames = frames;
    _Counts.ParticleVertices = static_cast<int>(frame.ParticleVertices.size());
    _Counts.TrailVertices = static_cast<int>(frame.TrailVertices.size());
}

void NullRenderBackEnd::DrawView(const RenderView& view) {
    ++_Counts.Views;
    _Counts.OpaqueItems += static_cast<int>(view.Opaque.size());
    _Counts.TransparentItems += static_cast<int>(view.Transparent.size());
    _Counts.Lights += static_cast<int>(view.Lights.size());
    if (view.Shadow != nullptr) _Counts.ShadowCasters += static_cast<int>(view.Shadow->Casters.size());
}

void NullRenderBackEnd::DrawOverlay(const OverlayBatch& batch) {
    // Assigned rather than added, so a second overlay in a frame replaces the first one's count.
    _Counts.OverlayCommands = static_cast<int>(batch.Commands().size());
}

} // namespace engine
