/*
 * Builds a prefab's object tree in a scene of its own and hands it out as JSON that instances are
 * built from. `Build` needs `Path` set beforehand; the first `InstanceTree` call after it saves
 * the tree together with its list of externals. Two function-local tables are shared by all
 * prefabs: one leads from a template scene back to its prefab, the other is the stack of builds in
 * progress that the loop and depth checks read.
 */
#include "engine/data/Prefab.h"

#include <unordered_map>
#include <vector>

#include "engine/data/SceneSerializer.h"

namespace engine {
namespace {
// Template scenes to their prefab, so a saved reference can name the prefab it points into.
std::unordered_map<const Scene*, Prefab*>& Owners() {
    static std::unordered_map<const Scene*, Prefab*> owners;
    return owners;
}

// Content paths of the prefabs being built, outermost first.
std::vector<std::string>& Building() {
    static std::vector<std::string> building;
    return building;
}

// Keeps a path on the build stack for as long as the scope lives, so an early return from `Build`
// pops it too. An empty path is not pushed, and `_Pushed` then keeps the destructor from popping
// another prefab's entry.
class BuildingScope {
public:
    explicit BuildingScope(const std::string& path) : _Pushed(!path.empty()) {
        if (_Pushed) Building().push_back(path);
    }
    ~BuildingScope() {
        if (_Pushed) Building().pop_back();
    }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    bool _Pushed;
};
} // namespace

Prefab::Prefab() : _Storage(std::make_unique<Scene>(false)) { Owners()[_Storage.get()] = this; }

Prefab::~Prefab() {
    // The table is keyed by the scene's address, so the entry has to go while that address still
    // belongs to this template.
    Owners().erase(_Storage.get());
    _Storage.reset();
}

bool Prefab::Build(const nlohmann::json& resolved, LoadContext& context) {
    if (!resolved.contains("root") || !resolved["root"].is_object()) {
        context.Error("a prefab needs a \"root\" object");
        return false;
    }
    Name = Path;
    const BuildingScope building(Path);
    JsonStep step(context, "root");
    _Root = SceneSerializer::BuildObject(*_Storage, resolved["root"], nullptr, context);
    if (_Root == nullptr) return false;
    context.Roots = {_Root};
    context.PathsFromRoot = true;
    SceneSerializer::ResolveReferences(context);
    return true;
}

const nlohmann::json& Prefab::InstanceTree() const {
    if (!_InstanceTree) {
        SaveContext save;
        if (_Root != nullptr) save.Roots = {_Root};
        save.PathsFromRoot = true;
        save.AllowExternals = true;
        _InstanceTree = _Root != nullptr ? SceneSerializer::SaveObject(*_Root, save) : nlohmann::json();
        _InstanceExternals.assign(save.Externals.begin(), save.Externals.end());
    }
    return *_InstanceTree;
}

void Prefab::InstanceExternals(std::vector<Object*>& out) const {
    InstanceTree();
    out.clear();
    for (const Ref<Object>& external : _InstanceExternals) out.push_back(external.Get());
}

Prefab* Prefab::Owning(const SceneObject& object) {
    const auto& owners = Owners();
    const auto it = owners.find(&object.GetScene());
    return it == owners.end() ? nullptr : it->second;
}

std::size_t Prefab::BuildingDepth() { return Building().size(); }

std::optional<std::string> Prefab::LoopBackTo(std::string_view path) {
    const std::vector<std::string>& building = Building();
    for (std::size_t i = 0; i < building.size(); ++i) {
        if (building[i] != path) continue;
        std::string chain;
        // With A, B and C being built and `path` B, the match is at index 1 and the chain reads "B
        // -> C -> B"; A leads to the loop but is not part of it.
        for (std::size_t k = i; k < building.size(); ++k) chain += building[k] + " -> ";
        return chain + std::string(path);
    }
    return std::nullopt;
}

} // namespace engine
