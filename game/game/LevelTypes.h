#pragma once
// Registers the level scripts (the snow level's staging, movers, scene changes, timed
// removal, the frame-rate label) with the data layer.
namespace game {

void RegisterLevelTypes();

} // namespace game
