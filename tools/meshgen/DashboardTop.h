#pragma once
// The car's dashboard top: a surface from the gauge panel forward to the windscreen's lower
// edge, fitted to the imported windscreen, so the driver's eye finds no gap between the
// dashboard and the glass through which the road would show.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace tools {

class DashboardTop {
public:
    // `windscreen` is the windscreen's mesh, shown at `windscreenAt` in the car's frame; the
    // surface starts across the panel at `rearY`, `rearZ` (hidden in the panel's top) and is
    // expressed about `origin`, the place of the object that shows it.
    static std::unique_ptr<engine::Mesh> Build(const engine::Mesh& windscreen, const engine::Vector3& windscreenAt,
                                               float rearY, float rearZ, const engine::Vector3& origin);
};

} // namespace tools
