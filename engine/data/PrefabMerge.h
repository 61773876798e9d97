#pragma once
// How a node overrides the object node it is laid over: a prefab variant over its base, an
// instance node ({"prefab": ...}) over the prefab's tree. Keys replace; components match by
// type and children by name, the n-th entry with a key matching the n-th base entry with
// that key; "remove": true deletes the matched entry; unmatched entries are added. Nested
// objects (records) merge key by key, lists replace. A variant merges JSON (MergeNode); an
// instance applies the same rules to the objects already built from the prefab (see
// SceneSerializer::BuildPrefabInstance), so that its error lines and references stay in
// the file that wrote them.
#include <cstddef>
#include <vector>

#include "engine/data/LoadContext.h"

namespace engine {

struct PrefabMerge {
    static constexpr std::size_t Added = static_cast<std::size_t>(-1);

    // What one entry of an override list pairs with in the base list.
    struct Match {
        std::size_t Base = Added; // index in the base list, or Added when nothing matches
        bool Remove = false;      // the entry says "remove": true
    };
    // One Match per entry of `over`; `base` may be null (an object without that list).
    static std::vector<Match> MatchComponents(const Json* base, const Json& over);
    static std::vector<Match> MatchChildren(const Json* base, const Json& over);
    // The same matches with Base counted in the list that is left once the removed entries
    // are gone, which is the list of objects built from a pruned base.
    static void SkipRemoved(std::vector<Match>& matches);

    // Merges `over` into `base` (variants).
    static void MergeNode(Json& base, const Json& over);
    // True when `over` removes a component or a child anywhere in its tree.
    static bool HasRemovals(const Json& over);
    // Applies only the removals of `over` to `base`.
    static void Prune(Json& base, const Json& over);
    // The entry without a boolean "remove" marker (copied into `scratch` only when it has one).
    static const Json& Unmarked(const Json& entry, Json& scratch);
};

} // namespace engine
