#pragma once
// Held state of a fixed set of digital controls (keys, mouse buttons, a pad's buttons),
// sampled once per frame. Changes arrive at any time and take effect at the next Flip; a
// control changes at most once per frame, so a press and release that both land between
// two frames still reads as held (and pressed) for one frame and released in the next.
// Not for game code: Input is the query API.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ButtonStates {
public:
    explicit ButtonStates(std::size_t count = 0) { Resize(count); }

    std::size_t Count() const { return _Held.size(); }
    // Resizes and forgets every state and pending change.
    void Resize(std::size_t count);

    // Records a change; a repeat of the latest state (key repeat) is ignored. Out-of-range
    // controls are ignored.
    void Set(std::size_t control, bool down);
    // Records a release of every control that is or will be held (focus loss).
    void ReleaseAll();
    // Frame start: applies pending changes in order, one per control; the rest wait.
    void Flip();

    // This frame's state. Down: held now, not in the previous frame; Up: the reverse.
    bool Held(std::size_t control) const { return control < _Held.size() && _Held[control]; }
    bool Down(std::size_t control) const { return Held(control) && !_WasHeld[control]; }
    bool Up(std::size_t control) const { return control < _Held.size() && !_Held[control] && _WasHeld[control]; }
    // Held once every pending change is applied.
    bool Latest(std::size_t control) const { return control < _Latest.size() && _Latest[control]; }

private:
    struct Change {
        std::size_t Control;
        bool Down;
    };
    std::vector<std::uint8_t> _Held, _WasHeld, _Latest, _Changed;
    std::vector<Change> _Pending, _Waiting;
};

} // namespace engine
