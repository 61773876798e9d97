/*
 * Looks up a sound's parameters and notes each key asked for, even an absent one, in _Read.
 * UnreadKeys compares the given keys with that record, so it is meaningful only after the recipe
 * has run.
 */
#include "tools/soundgen/SoundSpec.h"

namespace soundgen {

double SoundSpec::Number(std::string_view key, double fallback) const {
    _Read.emplace(key);
    const auto it = Values.find(key);
    return it == Values.end() || it->second.empty() ? fallback : it->second.front();
}

std::vector<double> SoundSpec::Numbers(std::string_view key, std::vector<double> fallback) const {
    _Read.emplace(key);
    const auto it = Values.find(key);
    return it == Values.end() ? fallback : it->second;
}

std::vector<std::string> SoundSpec::UnreadKeys() const {
    std::vector<std::string> unread;
    for (const auto& [key, values] : Values) {
        if (!_Read.contains(key)) unread.push_back(key);
    }
    return unread;
}

} // namespace soundgen
