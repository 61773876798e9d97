#pragma once
// Vector helpers.
#include "engine/core/Math.h"

namespace game {

struct VectorExtentions {
    // `v` flattened onto the ground plane: (v.x, 0, v.z).
    static engine::Vector3 ZeroHeight(const engine::Vector3& v) { return {v.x, 0.0f, v.z}; }

    // Follows a target that moved from targetOldPos to targetCurrentPos during `time`
    // without trailing behind it: with k = speed * time and f = (targetCurrentPos -
    // targetOldPos) / k, gives targetCurrentPos - f + (currentPos - targetOldPos + f) * e^-k.
    // At k = 0 (no time or no speed) that tends to, and gives, currentPos.
    static engine::Vector3 SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                           const engine::Vector3& targetCurrentPos, float time, float speed);
};

} // namespace game
