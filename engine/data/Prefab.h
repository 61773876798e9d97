#pragma once
// A template tree of scene objects, loaded from a prefab file. Its objects live in a
// template scene: their fields are readable, their hooks never run. A prefab may name a
// `base` prefab and override it (see SceneSerializer::ResolvePrefabJson).
#include <memory>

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
    // The prefab holding a template object, or null for objects of live scenes.
    static Prefab* Owning(const SceneObject& object);

private:
    std::unique_ptr<Scene> _Storage;
    SceneObject* _Root = nullptr;
};

} // namespace engine
