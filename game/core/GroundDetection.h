#pragma once
// The scene's surface records and the cache of which object carries which surface marker.
// Wheels ask it every physics step; after an object's first question the answer costs one
// table look-up, and the table is made at set-up, so a ground object met mid-drive costs no
// allocation. A scene without one gets the default template's on the first wheel's request.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/LoadCheck.h"
#include "game/core/GroundConfig.h"
#include "game/core/GroundConfigHandle.h"
#include "game/core/GroundEntityCache.h"
#include "game/core/IGroundEntity.h"
#include "game/core/Singleton.h"

namespace game {

class GroundDetection : public Singleton<GroundDetection> {
public:
    game::GroundType DefaultGroundType = game::GroundType::Asphalt;
    std::vector<GroundConfig> Configs;

    // Built at set-up by IndexConfigs: indices into Configs by type (the first of a type
    // wins), and the default record's index (-1 before set-up).
    std::map<game::GroundType, std::size_t> ConfigsDict;
    int DefaultConfigIndex = -1;

    // The default record of this detection (its fallback before set-up).
    const GroundConfig& DefaultGroundConfig() const;
    // Builds ConfigsDict and the default index again; call it after editing Configs' types.
    // Without a record of DefaultGroundType it adds one with grip 1 and logs an error line.
    void IndexConfigs();
    // A record of grip 1 that stands in where no usable record is left; never modified.
    static const GroundConfig& FallbackConfig();
    // The handle of a record returned by this class (a record of the registered instance, or
    // a static one).
    static GroundConfigHandle HandleOf(const GroundConfig& config);

    // The registered instance's default record; with none registered, instantiates the
    // resources' DefaultGroundDetection template first ("GroundDetection has been created").
    // An empty record when even that fails.
    static const GroundConfig& GetDefaultGroundConfig();
    // The record of `type`, or the default record when there is none of that type. Logs
    // "Scene without GroundDetection" and gives an empty record when none is registered.
    static const GroundConfig& GetGroundConfig(game::GroundType type);
    // The marker on `object`, looked up once and cached (also when there is none). Logs
    // "Scene without GroundDetection" and gives null when none is registered.
    static IGroundEntity* GetGroundEntity(const engine::SceneObject& object);
    // The ground types a wheel can report in the registered instance's scene, one bit each
    // (1 << type): the records its active surface markers (objects and terrain layers) lead
    // to, and the default record's. 0 when none is registered. Walks the scene: for set-up.
    static std::uint32_t GroundTypesInScene();

    void AwakeSingleton() override;
    // Loaded without a record of DefaultGroundType: one error line naming the file, and a
    // record of grip 1 for it, so unmarked ground is not silently without grip.
    void CheckLoaded(engine::LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        Singleton<GroundDetection>::Reflect(type);
        type.Field("DefaultGroundType", &GroundDetection::DefaultGroundType);
        type.Field("Configs", &GroundDetection::Configs);
    }

private:
    // Adds the fallback record for the default type; false when one is there already.
    bool AddDefaultRecordIfMissing();

    // Ground objects a live detection can remember before its table grows.
    static constexpr std::size_t GroundObjectCapacity = 768;
    GroundEntityCache _GroundEntities; // sized at set-up: templates carry none
};

} // namespace game
