#pragma once
// Content step for painted terrains: bakes every TerrainGroundEntity of a scene document
// (its DominateTextures, StepX and StepZ) so that play never has to walk the weights.
//
// The document is loaded into a scratch scene of its own, as the game would load it, and
// only the baked fields of each marker's component node are written back; every other
// value of the document is left as it was. Markers are found by the place of their object
// in the document (the "objects" list, then "children" lists) and, on that object, as the
// n-th TerrainGroundEntity component. Terrains inside prefab instances ({"prefab": ...}
// nodes, at any depth) are not baked: their data lives in the prefab file, so bake that
// instead.
//
// Problems are error lines naming `sceneLabel`; nothing throws.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"

namespace game {

// Returns the number of terrains baked into `sceneDocument`.
int BakeTerrainSurfaces(engine::Json& sceneDocument, const std::string& sceneLabel);
// The same for a document read with its key order kept, so that a file written back
// differs from the original in the baked fields only.
int BakeTerrainSurfaces(nlohmann::ordered_json& sceneDocument, const std::string& sceneLabel);

} // namespace game
