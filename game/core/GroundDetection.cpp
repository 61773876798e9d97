/*
 * Keeps a scene's surface records and answers by type, by object or by default. Loading and set-up
 * both make sure that a record of the default type exists; set-up then maps types to indices and
 * sizes the marker cache. The static queries go through the registered instance, and only the
 * default-record query tries to create one. Results are references into Configs or to static
 * records, so code that holds one for longer should keep a handle instead.
 */
#include "game/core/GroundDetection.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "game/core/B.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/core/TerrainGroundEntity.h"

namespace game {
namespace {
// What callers get when there is no ground detection at all; never modified.
const GroundConfig& EmptyConfig() {
    // Its WheelStiffness stays 0, unlike the fallback record's 1, so the two are not
    // interchangeable.
    static const GroundConfig empty;
    return empty;
}

std::string TypeName(GroundType type) {
    for (const auto& [value, name] : engine::EnumNames<GroundType>) {
        if (value == type) return std::string(name);
    }
    return std::to_string(static_cast<int>(type));
}

bool HasRecordOf(const std::vector<GroundConfig>& configs, GroundType type) {
    for (const GroundConfig& config : configs) {
        if (config.GroundType == type) return true;
    }
    return false;
}
} // namespace

const GroundConfig& GroundDetection::FallbackConfig() {
    static const GroundConfig fallback = [] {
        GroundConfig config;
        config.Caption = "Fallback";
        config.WheelStiffness = 1.f;
        return config;
    }();
    return fallback;
}

// The push_back can move the whole vector, which invalidates references and pointers into Configs;
// index-based handles still resolve.
bool GroundDetection::AddDefaultRecordIfMissing() {
    if (HasRecordOf(Configs, DefaultGroundType)) return false;
    GroundConfig config = FallbackConfig();
    config.Caption = TypeName(DefaultGroundType) + " (fallback)";
    config.GroundType = DefaultGroundType;
    Configs.push_back(std::move(config));
    return true;
}

// Adding the record here means IndexConfigs finds it at set-up and does not log the same lack a
// second time.
void GroundDetection::CheckLoaded(engine::LoadCheck& check) {
    if (HasRecordOf(Configs, DefaultGroundType)) return;
    check.Refuse(true, "DefaultGroundType",
                 "no record of type '" + TypeName(DefaultGroundType) + "' in Configs; using one with grip 1");
    AddDefaultRecordIfMissing();
}

// The index must exist before lookups by type can find anything; for the cache, 768 objects give
// 768 * 4 / 3 = 1024.
void GroundDetection::AwakeSingleton() {
    IndexConfigs();
    // Room for three quarters full at this many objects.
    _GroundEntities = GroundEntityCache(GroundObjectCapacity * 4 / 3);
}

void GroundDetection::IndexConfigs() {
    if (AddDefaultRecordIfMissing()) {
        engine::Log::Error("GroundDetection '" + GetObject().Name + "': no record of the default type '" +
                           TypeName(DefaultGroundType) + "'; using one with grip 1");
    }
    ConfigsDict.clear();
    for (std::size_t i = 0; i < Configs.size(); ++i) {
        // emplace keeps the entry already there: if records 0 and 3 share a type, lookups give 0,
        // and 3 is never reached by type.
        if (!ConfigsDict.emplace(Configs[i].GroundType, i).second) engine::Log::Error("Has duplicate type configs");
    }
    // at() cannot throw here, since a record of the default type was ensured above and has just
    // been indexed.
    DefaultConfigIndex = static_cast<int>(ConfigsDict.at(DefaultGroundType));
}

const GroundConfig& GroundDetection::DefaultGroundConfig() const {
    // Configs is public and may have shrunk since it was indexed, so the upper bound is tested as
    // well as the -1 of the time before set-up.
    if (DefaultConfigIndex < 0 || DefaultConfigIndex >= static_cast<int>(Configs.size())) return FallbackConfig();
    return Configs[static_cast<std::size_t>(DefaultConfigIndex)];
}

GroundConfigHandle GroundDetection::HandleOf(const GroundConfig& config) {
    GroundDetection* instance = Instance();
    // Tells the two kinds of record apart by address: one inside the instance's vector becomes an
    // index, anything else is kept as a raw pointer. A reference to a local copy would therefore
    // leave a dangling handle.
    if (instance != nullptr && !instance->Configs.empty() && &config >= instance->Configs.data() &&
        &config < instance->Configs.data() + instance->Configs.size()) {
        return GroundConfigHandle{engine::Ref<GroundDetection>(instance),
                                  static_cast<int>(&config - instance->Configs.data()), nullptr};
    }
    return GroundConfigHandle{{}, -1, &config};
}

const GroundConfig& GroundDetection::GetDefaultGroundConfig() {
    if (Instance() == nullptr) {
        const engine::SceneObject* templateRoot = B::ResourcesSettings().DefaultGroundDetection.Get();
        // Instance() is asked again because a template can instantiate well and still register no
        // detection.
        if (templateRoot != nullptr && engine::Instantiate(templateRoot) != nullptr && Instance() != nullptr) {
            engine::Log::Info("GroundDetection has been created");
        }
    }
    const GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return EmptyConfig();
    }
    return instance->DefaultGroundConfig();
}

const GroundConfig& GroundDetection::GetGroundConfig(game::GroundType type) {
    const GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return EmptyConfig();
    }
    const auto found = instance->ConfigsDict.find(type);
    // An index left over from before Configs shrank falls through to the default record instead of
    // reading past the end.
    if (found != instance->ConfigsDict.end() && found->second < instance->Configs.size()) {
        return instance->Configs[found->second];
    }
    return instance->DefaultGroundConfig();
}

IGroundEntity* GroundDetection::GetGroundEntity(const engine::SceneObject& object) {
    GroundDetection* instance = Instance();
    if (instance == nullptr) {
        engine::Log::Error("Scene without GroundDetection");
        return nullptr;
    }
    return instance->_GroundEntities.EntityOf(object);
}

std::uint32_t GroundDetection::GroundTypesInScene() {
    const GroundDetection* instance = Instance();
    if (instance == nullptr) return 0;
    // A type of value 3 sets bit 8; values must lie from 0 to 31 for the shift to be valid.
    const auto bit = [](GroundType type) { return std::uint32_t{1} << static_cast<int>(type); };
    // Goes through the same lookup as a by-type query, so a marker whose type has no record counts
    // as the default record's type, not its own.
    const auto reported = [&](GroundType type) { return bit(GetGroundConfig(type).GroundType); };
    std::uint32_t types = bit(instance->DefaultGroundConfig().GroundType);
    const engine::Scene& scene = instance->GetObject().GetScene();
    for (const ObjectGroundEntity* marker : scene.FindAll<ObjectGroundEntity>()) types |= reported(marker->GroundType);
    for (const TerrainGroundEntity* terrain : scene.FindAll<TerrainGroundEntity>()) {
        types |= reported(terrain->DefaultType);
        for (const TerrainGroundConfig& layer : terrain->GroundConfigs) types |= reported(layer.GroundType);
    }
    return types;
}

} // namespace game
