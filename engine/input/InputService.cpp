/*
 * Passes the frame's game time and unscaled duration on to InputSystem::BeginFrame.
 */
#include "engine/input/InputService.h"

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

namespace engine {

void InputService::BeginFrame(Scene&) { InputSystem::BeginFrame(Time::GameTime(), Time::UnscaledDeltaTime()); }

} // namespace engine
