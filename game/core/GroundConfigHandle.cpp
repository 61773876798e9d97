/*
 * Resolves a handle on every read: a negative index yields Static, which may be null, and a stale
 * one the grip 1 fallback.
 */
#include "game/core/GroundConfigHandle.h"

#include "game/core/GroundDetection.h"

namespace game {

const GroundConfig* GroundConfigHandle::Get() const {
    if (Index < 0) return Static;
    const GroundDetection* detection = Detection.Get();
    if (detection == nullptr || Index >= static_cast<int>(detection->Configs.size())) {
        return &GroundDetection::FallbackConfig();
    }
    return &detection->Configs[static_cast<std::size_t>(Index)];
}

} // namespace game
