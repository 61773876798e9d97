/*
 * Lays one JSON object node over another by first pairing list entries and then merging, adding or
 * dropping them. Both list kinds go through the same pairing, which differs only in the key it
 * reads from an entry, and the resulting indexes count in the base list as it was before any
 * change. The merge and prune steps therefore edit matched entries first and delete last. A
 * variant uses the full merge, while an instance takes only the pairing and pruning and applies
 * values to live objects itself.
 */
#include "engine/data/PrefabMerge.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

std::string TypeOf(const Json& component) {
    return component.is_object() && component.contains("type") && component["type"].is_string()
               ? component["type"].get<std::string>()
               : std::string();
}

// The fallback is the name `SceneSerializer::BuildObject` gives a node without one, so an unnamed
// override entry pairs with an unnamed child, or with one really called "Object".
std::string NameOf(const Json& node) {
    return node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                                 : std::string("Object");
}

bool Removes(const Json& entry) {
    if (!entry.is_object()) return false;
    const auto it = entry.find("remove");
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Pairs by key and occurrence. With base types [Light, Body, Light] and three Light entries in
// `over`, the matches are 0, 2 and `Added`, since the third finds no Light left. Entries marked
// for removal use up an occurrence as well, and no base index is handed out twice.
template <class KeyOf>
std::vector<PrefabMerge::Match> MatchList(const Json* base, const Json& over, KeyOf keyOf) {
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    if (base != nullptr && base->is_array()) {
        for (std::size_t i = 0; i < base->size(); ++i) byKey[keyOf((*base)[i])].push_back(i);
    }
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<PrefabMerge::Match> matches;
    matches.reserve(over.size());
    for (const Json& entry : over) {
        const std::string key = keyOf(entry);
        const std::size_t occurrence = seen[key]++;
        PrefabMerge::Match match;
        match.Remove = Removes(entry);
        if (const auto it = byKey.find(key); it != byKey.end() && occurrence < it->second.size()) {
            match.Base = it->second[occurrence];
        }
        matches.push_back(match);
    }
    return matches;
}

// Objects merge key by key; everything else replaces.
void MergeValue(Json& base, const Json& over) {
    if (base.is_object() && over.is_object()) {
        // A key the base lacks is created as null here, and the call then replaces that null with
        // the override's value.
        for (auto it = over.begin(); it != over.end(); ++it) MergeValue(base[it.key()], it.value());
    } else {
        base = over;
    }
}

// Keeps the entries of `list` whose index is not removed by `matches`.
void DropRemoved(Json& list, const std::vector<PrefabMerge::Match>& matches) {
    std::vector<bool> removed(list.size(), false);
    bool any = false;
    for (const auto& match : matches) {
        if (match.Remove && match.Base != PrefabMerge::Added && match.Base < list.size()) {
            removed[match.Base] = true;
            any = true;
        }
    }
    if (!any) return;
    Json kept = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!removed[i]) kept.push_back(std::move(list[i]));
    }
    list = std::move(kept);
}

template <class MergeEntry>
void MergeList(Json& base, const Json& over, const std::vector<PrefabMerge::Match>& matches, MergeEntry mergeEntry) {
    // `matches` must have been made from `base` as it is on entry. Additions go to the end and
    // removals wait until after the loop, so `match.Base` stays right throughout.
    Json scratch;
    for (std::size_t i = 0; i < over.size(); ++i) {
        const PrefabMerge::Match& match = matches[i];
        // A removal that matched nothing ends here too, so its marker entry is not added to the
        // list.
        if (match.Remove) continue;
        const Json& entry = PrefabMerge::Unmarked(over[i], scratch);
        if (match.Base == PrefabMerge::Added) base.push_back(entry);
        else mergeEntry(base[match.Base], entry);
    }
    DropRemoved(base, matches);
}

const Json* ListOf(const Json& node, const char* key) {
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? &*it : nullptr;
}

} // namespace

std::vector<PrefabMerge::Match> PrefabMerge::MatchComponents(const Json* base, const Json& over) {
    return MatchList(base, over, TypeOf);
}

std::vector<PrefabMerge::Match> PrefabMerge::MatchChildren(const Json* base, const Json& over) {
    return MatchList(base, over, NameOf);
}

void PrefabMerge::SkipRemoved(std::vector<Match>& matches) {
    std::vector<std::size_t> removed;
    for (const Match& match : matches) {
        if (match.Remove && match.Base != Added) removed.push_back(match.Base);
    }
    if (removed.empty()) return;
    std::sort(removed.begin(), removed.end());
    // Each kept index drops by the number of removed indexes below it. With base index 1 removed,
    // 0 stays 0, while 2 and 3 become 1 and 2. Removed entries keep their old index.
    for (Match& match : matches) {
        if (match.Remove || match.Base == Added) continue;
        match.Base -= static_cast<std::size_t>(std::lower_bound(removed.begin(), removed.end(), match.Base) - removed.begin());
    }
}

void PrefabMerge::MergeNode(Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        // Entry-by-entry merging needs a list on both sides; otherwise the override's value
        // replaces the key whole, as it does for keys such as "position".
        const bool lists = value.is_array() && base.contains(key) && base[key].is_array();
        if (key == "components" && lists) {
            MergeList(base[key], value, MatchComponents(&base[key], value), MergeValue);
        } else if (key == "children" && lists) {
            MergeList(base[key], value, MatchChildren(&base[key], value), MergeNode);
        } else {
            base[key] = value;
        }
    }
}

bool PrefabMerge::HasRemovals(const Json& over) {
    if (!over.is_object()) return false;
    if (const Json* components = ListOf(over, "components")) {
        if (std::any_of(components->begin(), components->end(), Removes)) return true;
    }
    if (const Json* children = ListOf(over, "children")) {
        for (const Json& child : *children) {
            if (Removes(child) || HasRemovals(child)) return true;
        }
    }
    return false;
}

void PrefabMerge::Prune(Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) return;
    const Json* overComponents = ListOf(over, "components");
    if (overComponents != nullptr && ListOf(base, "components") != nullptr) {
        DropRemoved(base["components"], MatchComponents(&base["components"], *overComponents));
    }
    const Json* overChildren = ListOf(over, "children");
    if (overChildren != nullptr && ListOf(base, "children") != nullptr) {
        Json& children = base["children"];
        const std::vector<Match> matches = MatchChildren(&children, *overChildren);
        for (std::size_t i = 0; i < matches.size(); ++i) {
            // Goes into the kept children before `DropRemoved` shifts the list, because the match
            // indexes count in the unpruned one.
            if (!matches[i].Remove && matches[i].Base != Added) Prune(children[matches[i].Base], (*overChildren)[i]);
        }
        DropRemoved(children, matches);
    }
}

// The result refers to either `entry` or `scratch`, so it holds only until `scratch` is written
// again. "remove": false is stripped as well, while a non-boolean "remove" stays in as an ordinary
// key.
const Json& PrefabMerge::Unmarked(const Json& entry, Json& scratch) {
    if (!entry.is_object()) return entry;
    const auto it = entry.find("remove");
    if (it == entry.end() || !it->is_boolean()) return entry;
    scratch = entry;
    scratch.erase("remove");
    return scratch;
}

} // namespace engine
