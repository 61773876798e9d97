#pragma once
// The look of a Selectable, from its pointers and its Interactable flag.
namespace engine {

enum class SelectionState {
    Normal = 0,
    Highlighted = 1, // a pointer is over it
    Pressed = 2,     // a pointer pressed it and is over it
    Disabled = 3,    // not interactable
};

} // namespace engine
