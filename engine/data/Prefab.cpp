#include "engine/data/Prefab.h"

#include <unordered_map>

#include "engine/data/SceneSerializer.h"

namespace engine {
namespace {
// Template scenes to their prefab, so a saved reference can name the prefab it points into.
std::unordered_map<const Scene*, Prefab*>& Owners() {
    static std::unordered_map<const Scene*, Prefab*> owners;
    return owners;
}
} // namespace

Prefab::Prefab() : _Storage(std::make_unique<Scene>(false)) { Owners()[_Storage.get()] = this; }

Prefab::~Prefab() {
    Owners().erase(_Storage.get());
    _Storage.reset();
}

bool Prefab::Build(const nlohmann::json& resolved, LoadContext& context) {
    if (!resolved.contains("root") || !resolved["root"].is_object()) {
        context.Error("a prefab needs a \"root\" object");
        return false;
    }
    Name = Path;
    JsonStep step(context, "root");
    _Root = SceneSerializer::BuildObject(*_Storage, resolved["root"], nullptr, context);
    if (_Root == nullptr) return false;
    context.Roots = {_Root};
    context.PathsFromRoot = true;
    SceneSerializer::ResolveReferences(context);
    return true;
}

Prefab* Prefab::Owning(const SceneObject& object) {
    const auto& owners = Owners();
    const auto it = owners.find(&object.GetScene());
    return it == owners.end() ? nullptr : it->second;
}

} // namespace engine
