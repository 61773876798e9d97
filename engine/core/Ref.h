#pragma once
// Weak handle to an Object (or to anything that can report the LifeToken of the object
// that owns it, such as a Transform). Reading a Ref whose target was destroyed gives null.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
template <class T>
std::shared_ptr<LifeToken> LifeOf(T* target) {
    if (target == nullptr) return nullptr;
    if constexpr (requires { target->Life(); }) {
        return target->Life();
    } else {
        // Interfaces implemented by components: reach the Object through the dynamic type.
        auto* object = dynamic_cast<const Object*>(target);
        return object ? object->Life() : nullptr;
    }
}
} // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _Target(target), _Life(detail::LifeOf(target)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The target, or null when it is missing or destroyed.
    T* Get() const { return (_Life && _Life->Alive) ? _Target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset() {
        _Target = nullptr;
        _Life.reset();
    }

    // Equality follows the engine's object equality: two dead refs are equal, and a dead
    // ref equals null. The pointer overload takes T* exactly (const pointers compare through
    // the conversion to T*); a const T* parameter would tie with that conversion.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, T* b) { return a.Get() == b; }

private:
    T* _Target = nullptr;
    std::shared_ptr<LifeToken> _Life;
};

} // namespace engine
