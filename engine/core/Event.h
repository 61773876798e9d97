#pragma once
// Multicast event. Subscribers are called in subscription order. Subscribing or
// unsubscribing during a call is safe: removed handlers are skipped at once, added ones are
// first called on the next raise. A subscription may name an owner Object; when the owner
// is destroyed its handlers stop firing and are pruned.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler, const Object* owner = nullptr) {
        const SubscriptionId id = ++_NextId;
        _Entries.push_back({id, std::make_shared<Handler>(std::move(handler)), owner ? owner->Life() : nullptr,
                            owner != nullptr});
        return id;
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto& entry : _Entries) {
            if (entry.Id == id) Remove(entry);
        }
        CompactIfIdle();
    }
    // Removes every handler subscribed with this owner.
    void UnsubscribeAll(const Object* owner) {
        if (owner == nullptr) return;
        for (auto& entry : _Entries) {
            if (entry.Owned && entry.Owner == owner->Life()) Remove(entry);
        }
        CompactIfIdle();
    }
    void Clear() {
        for (auto& entry : _Entries) Remove(entry);
        CompactIfIdle();
    }

    bool HasSubscribers() const {
        for (const auto& entry : _Entries) {
            if (entry.Callback && (!entry.Owned || entry.Owner->Alive)) return true;
        }
        return false;
    }

    void Invoke(Args... args) {
        ++_Depth;
        const std::size_t count = _Entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto& entry = _Entries[i];
            if (!entry.Callback) continue;
            if (entry.Owned && !entry.Owner->Alive) {
                Remove(entry);
                continue;
            }
            // Hold the handler: it may unsubscribe itself (and the vector may grow) mid-call.
            std::shared_ptr<Handler> handler = entry.Callback;
            (*handler)(args...);
        }
        --_Depth;
        CompactIfIdle();
    }

private:
    struct Entry {
        SubscriptionId Id;
        std::shared_ptr<Handler> Callback;
        std::shared_ptr<LifeToken> Owner;
        bool Owned;
    };
    // Only marks the entry: callers may be walking the list, so the holes are closed by
    // CompactIfIdle once the walk is over.
    void Remove(Entry& entry) {
        if (!entry.Callback) return;
        entry.Callback = nullptr;
        ++_Holes;
    }
    void CompactIfIdle() {
        if (_Depth != 0 || _Holes == 0) return;
        std::erase_if(_Entries, [](const Entry& entry) { return !entry.Callback; });
        _Holes = 0;
    }

    std::vector<Entry> _Entries;
    SubscriptionId _NextId = 0;
    int _Depth = 0;
    int _Holes = 0;
};

// Raises `event` when it has subscribers; costs one emptiness test otherwise.
template <class... Params, class... Args>
void SafeInvoke(Event<Params...>& event, Args&&... args) {
    if (!event.HasSubscribers()) return;
    event.Invoke(std::forward<Args>(args)...);
}

} // namespace engine
