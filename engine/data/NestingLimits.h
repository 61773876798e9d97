#pragma once
// How deep designer files may nest. Building, merging, saving and cloning walk trees
// recursively, so a file nested without bound (by mistake or on purpose) would overflow the
// stack; each limit is far above what any real content needs (see docs/CONTENT.md), and a
// file beyond one gives one error line naming it and the place instead.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class NestingLimits {
public:
    // Lists and objects inside each other in one JSON file (the deepest shipped file nests 16).
    static constexpr int MaxJsonDepth = 256;
    // Objects under objects in a built tree, counting what instances bring in (shipped
    // content nests 11).
    static constexpr int MaxObjectDepth = 100;
    // Bases followed from one prefab (a variant of a variant ...; shipped content goes 1 deep).
    static constexpr int MaxBaseChain = 32;
    // Prefab instances inside prefab instances (shipped content uses 3).
    static constexpr int MaxInstanceNesting = 32;

    // The JSON pointer of the first list or object nested deeper than `maxDepth` (the
    // document itself is depth 1), or nullopt. Walks without recursion, so it is safe on
    // any document the parser accepted.
    static std::optional<std::string> FirstTooDeep(const nlohmann::json& document, int maxDepth = MaxJsonDepth);
    // "nested more than 256 levels deep", for error lines.
    static std::string TooDeepMessage(int maxDepth = MaxJsonDepth);
};

} // namespace engine
