/*
 * Keeps one process-wide list of named methods, filled through Register and searched in order by
 * Find, which Call uses before invoking the match.
 */
#include "engine/core/MethodTable.h"

#include "engine/core/Component.h"

namespace engine {

std::deque<MethodEntry>& MethodTable::Entries() {
    static std::deque<MethodEntry> entries;
    return entries;
}

void MethodTable::Add(MethodEntry entry) {
    // Re-registering (a second registration call) replaces nothing and adds nothing.
    for (const auto& existing : Entries()) {
        // Each registered type gets its own matcher closure, so target_type tells apart equal
        // names registered on different types.
        if (existing.Name == entry.Name && existing.TakesInt == entry.TakesInt &&
            existing.Matches.target_type() == entry.Matches.target_type()) {
            return;
        }
    }
    Entries().push_back(std::move(entry));
}

const MethodEntry* MethodTable::Find(const Component& component, std::string_view name) {
    for (const auto& entry : Entries()) {
        // The earliest registration wins when several entries match.
        if (entry.Name == name && entry.Matches(component)) return &entry;
    }
    return nullptr;
}

bool MethodTable::Call(Component& component, std::string_view name, int argument) {
    const MethodEntry* entry = Find(component, name);
    if (entry == nullptr) return false;
    entry->Call(component, argument);
    return true;
}

} // namespace engine
