#pragma once
// One sound's description: its name (the WAV file's name), its kind (the recipe that renders
// it) and numeric parameters by key. Recipes read parameters with a default, and every key
// they read is remembered, so a key no recipe reads (a typing error) can be reported.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace soundgen {

struct SoundSpec {
    std::string Name;
    std::string Kind;
    int Line = 0; // of the "sound" line, for messages
    std::map<std::string, std::vector<double>, std::less<>> Values;

    // The key's first value, or `fallback` when the key is absent.
    double Number(std::string_view key, double fallback) const;
    // All of the key's values, or `fallback` when the key is absent.
    std::vector<double> Numbers(std::string_view key, std::vector<double> fallback) const;
    // Keys given but never read so far.
    std::vector<std::string> UnreadKeys() const;

private:
    mutable std::set<std::string, std::less<>> _Read;
};

} // namespace soundgen
