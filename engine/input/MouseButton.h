#pragma once
// Mouse buttons, as SDL numbers them from 1 (left, middle, right) mapped to the game's order.
namespace engine {

enum class MouseButton : int {
    Left = 0,
    Right = 1,
    Middle = 2,
};

inline constexpr int MouseButtonCount = 3;

} // namespace engine
