/*
 * Queues button changes as they arrive and moves them into the per-frame state on Flip, while
 * _Latest tracks where the queue will end.
 */
#include "engine/input/ButtonStates.h"

#include <algorithm>

namespace engine {

void ButtonStates::Resize(std::size_t count) {
    _Held.assign(count, 0);
    _WasHeld.assign(count, 0);
    _Latest.assign(count, 0);
    _Changed.assign(count, 0);
    _Pending.clear();
}

void ButtonStates::Set(std::size_t control, bool down) {
    // Compares with the newest queued state, not the held one, so a release that follows a still
    // pending press is recorded.
    if (control >= _Latest.size() || static_cast<bool>(_Latest[control]) == down) return;
    _Latest[control] = down;
    _Pending.push_back({control, down});
}

void ButtonStates::ReleaseAll() {
    for (std::size_t i = 0; i < _Latest.size(); ++i) Set(i, false);
}

void ButtonStates::Flip() {
    _WasHeld = _Held;
    std::fill(_Changed.begin(), _Changed.end(), 0);
    _Waiting.clear();
    for (const Change& change : _Pending) {
        // Once a control has changed this frame, its later changes keep their order and wait.
        if (_Changed[change.Control]) {
            _Waiting.push_back(change);
            continue;
        }
        _Held[change.Control] = change.Down;
        _Changed[change.Control] = 1;
    }
    // Press, release, press before one Flip: it applies the first press and leaves two changes,
    // taken by the next two Flips.
    _Pending.swap(_Waiting);
}

} // namespace engine
