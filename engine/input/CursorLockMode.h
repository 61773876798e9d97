#pragma once
// What the desktop mouse cursor may do while the game window has focus.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class CursorLockMode : int {
    None = 0,     // free, visible
    Locked = 1,   // hidden and held in place; only mouse deltas move
    Confined = 2, // visible, kept inside the window
};

// Names as content files write them.
template <>
inline const EnumTable<CursorLockMode> EnumNames<CursorLockMode>{
    {CursorLockMode::None, "None"},
    {CursorLockMode::Locked, "Locked"},
    {CursorLockMode::Confined, "Confined"},
};

} // namespace engine
