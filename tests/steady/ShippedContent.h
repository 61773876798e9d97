#pragma once
// The game's types and its shipped content (sources and build output) for the steady-driving
// checks, with the settings read afresh; and the same let go again.
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "game/core/B.h"
#include "game/game/GameTypes.h"

namespace steadytest {

inline void UseShippedContent() {
    engine::Log::SetEchoToStderr(false);
    game::RegisterGameTypes();
    engine::Resources::UnloadAll();
    engine::Resources::SetContentFolders(
        {std::string(WHEELHOUSE_SOURCE_DIR) + "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    game::B::Reset();
}

inline void ReleaseShippedContent() {
    engine::Resources::UnloadAll();
    game::B::Reset();
}

} // namespace steadytest
