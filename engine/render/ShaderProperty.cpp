/*
 * Keeps one process-wide list of names in which a name's position is its id. Nothing is removed or
 * reordered, so an id keeps its meaning once given.
 */
#include "engine/render/ShaderProperty.h"

#include <vector>

namespace engine {
namespace {

std::vector<std::string>& Names() {
    // Seeded in the order of the built-in ids.
    static std::vector<std::string> names{"_Color", "_EmissionColor", "_SpecColor", "_Shininess"};
    return names;
}

} // namespace

int ShaderProperty::ToId(std::string_view name) {
    std::vector<std::string>& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    // With just the four built-in names present, the first new name gets id 4.
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

const std::string& ShaderProperty::NameOf(int id) {
    static const std::string none;
    const std::vector<std::string>& names = Names();
    if (id < 0 || static_cast<std::size_t>(id) >= names.size()) return none;
    return names[static_cast<std::size_t>(id)];
}

} // namespace engine
