/*
 * Applies lower bounds to two clock settings: a fixed step of 0 becomes 0.0001 s.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void Time::SetFixedDeltaTime(float seconds) { _State.FixedDeltaTime = std::max(seconds, 1e-4f); }

void Time::SetTimeScale(float scale) { _State.TimeScale = std::max(scale, 0.f); }

} // namespace engine
