#include "game/core/VectorExtentions.h"

#include <cmath>

namespace game {

engine::Vector3 VectorExtentions::SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                                  const engine::Vector3& targetCurrentPos, float time, float speed) {
    const float k = speed * time;
    const float decay = std::exp(-k);
    // f * (1 - e^-k) rewritten with (1 - e^-k) / k, which stays accurate as k goes to 0
    // instead of dividing a tiny difference by a tiny k.
    const float followed = (k == 0.0f) ? 1.0f : -std::expm1(-k) / k;
    const engine::Vector3 targetStep = targetCurrentPos - targetOldPos;
    return targetCurrentPos - targetStep * followed + (currentPos - targetOldPos) * decay;
}

} // namespace game
