#pragma once
// A template tree of scene objects, loaded from a prefab file. Its objects live in a
// template scene: their fields are readable, their hooks never run. A prefab may name a
// `base` prefab and override it (see SceneSerializer::ResolvePrefabJson), and its tree may
// hold instances of other prefabs, built into it as plain objects.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/data/Asset.h"
#include "engine/data/LoadContext.h"

namespace engine {

class Prefab : public Asset {
public:
    Prefab();
    ~Prefab() override;

    SceneObject* Root() const { return _Root; }
    Scene& Storage() { return *_Storage; }

    // Builds the template from resolved prefab JSON; false when there is no usable root.
    bool Build(const nlohmann::json& resolved, LoadContext& context);
    // The template's tree as instance nodes build it: every field, references inside as
    // paths from the root and references outside as externals. Saved on first use and kept,
    // since a template does not change once built.
    const nlohmann::json& InstanceTree() const;
    // The objects the tree's externals stand for, in order; null for one destroyed since.
    void InstanceExternals(std::vector<Object*>& out) const;
    // The prefab holding a template object, or null for objects of live scenes.
    static Prefab* Owning(const SceneObject& object);
    // While prefabs are being built inside each other: when `path` is one of them, the chain
    // from it to the one being built now and back ("prefabs/A -> prefabs/B -> prefabs/A"),
    // else nullopt. An instance of `path` there would contain itself.
    static std::optional<std::string> LoopBackTo(std::string_view path);
    // How many prefabs are being built inside each other now (0 outside any build).
    static std::size_t BuildingDepth();

private:
    std::unique_ptr<Scene> _Storage;
    SceneObject* _Root = nullptr;
    mutable std::optional<nlohmann::json> _InstanceTree;
    mutable std::vector<Ref<Object>> _InstanceExternals;
};

} // namespace engine
