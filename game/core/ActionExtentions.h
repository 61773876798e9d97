#pragma once
// Raising events: every event of the vehicle code goes through SafeInvoke, which does
// nothing (beyond one emptiness test) when the event has no subscribers.
#include <type_traits>

#include "engine/core/Event.h"

namespace game {

struct ActionExtentions {
    static void SafeInvoke(engine::Event<>& action) { engine::SafeInvoke(action); }

    template <class P>
    static void SafeInvoke(engine::Event<P>& action, std::type_identity_t<P> p) {
        engine::SafeInvoke(action, p);
    }

    template <class P1, class P2>
    static void SafeInvoke(engine::Event<P1, P2>& action, std::type_identity_t<P1> p1, std::type_identity_t<P2> p2) {
        engine::SafeInvoke(action, p1, p2);
    }
};

} // namespace game
