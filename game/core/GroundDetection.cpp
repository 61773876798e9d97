#include "game/core/GroundDetection.h"

#include "engine/core/Log.h"
#include "engine/data/Instantiate.h"
#include "game/core/B.h"

namespace game {
namespace {
// What callers get when there is nothing better; never modified.
const GroundConfig& EmptyConfig() {
    static const GroundConfig empty;
    return empty;
}
} // namespace

void GroundDetection::AwakeSingleton() {
    ConfigsDict.clear();
    for (const GroundConfig& config : Configs) {
        if (!ConfigsDict.emplace(config.GroundType, &config).second) engine::Log::Error("Has duplicate type configs");
    }
    const auto found = ConfigsDict.find(DefaultGroundType);
    DefaultGroundConfig = found != ConfigsDict.end() ? found->second : nullptr;
}

const GroundConfig& GroundDetection::GetDefaultGroundConfig() {
    if (Instance() == nullptr) {
        const engine::SceneObject* templateRoot = B::ResourcesSettings().DefaultGroundDetection.Get();
        if (templateRoot != nullptr && engine::Instantiate(templateRoot) != nullptr && Instance() != nullptr) {
            engine::Log::Info("GroundDetection has been created");
        }
    }
    const GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return EmptyConfig();
    }
    return instance->DefaultGroundConfig ? *instance->DefaultGroundConfig : EmptyConfig();
}

const GroundConfig& GroundDetection::GetGroundConfig(game::GroundType type) {
    const GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return EmptyConfig();
    }
    const auto found = instance->ConfigsDict.find(type);
    if (found != instance->ConfigsDict.end()) return *found->second;
    return instance->DefaultGroundConfig ? *instance->DefaultGroundConfig : EmptyConfig();
}

IGroundEntity* GroundDetection::GetGroundEntity(const engine::SceneObject& object) {
    GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return nullptr;
    }
    auto& cache = instance->_GroundsDictionary;
    const auto found = cache.find(&object);
    if (found != cache.end() && found->second.Object.Get() == &object) return found->second.Entity.Get();
    IGroundEntity* entity = object.GetComponent<IGroundEntity>();
    cache[&object] = CachedEntity{engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(&object)),
                                  engine::Ref<IGroundEntity>(entity)};
    return entity;
}

} // namespace game
