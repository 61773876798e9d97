#pragma once
// Per-type table of methods callable by name: delayed calls ("KillMe" after 3 s) and
// data-bound UI events (a button calling "SceneChangerWithValue" with 2). A method
// registered on a base type is found for every derived type.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Component;

struct MethodEntry {
    std::string Name;
    bool TakesInt = false;
    std::function<bool(const Component&)> Matches;
    std::function<void(Component&, int)> Call;
};

class MethodTable {
public:
    template <class T>
    static void Register(std::string name, void (T::*method)()) {
        Add({std::move(name), false, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
             [method](Component& c, int) { (static_cast<T&>(c).*method)(); }});
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(int)) {
        Add({std::move(name), true, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
             [method](Component& c, int argument) { (static_cast<T&>(c).*method)(argument); }});
    }
    // The method named `name` of the component's type (or a base of it), or null.
    static const MethodEntry* Find(const Component& component, std::string_view name);
    // Calls it; false (and nothing called) when there is no such method.
    static bool Call(Component& component, std::string_view name, int argument = 0);

private:
    static void Add(MethodEntry entry);
    // A deque: pending delayed calls point at entries, so adding one must not move the rest.
    static std::deque<MethodEntry>& Entries();
};

} // namespace engine
