#pragma once
// Layer-mask tests.
#include "engine/core/LayerMask.h"

namespace game {

struct MaskExtentions {
    // True when `layer` (taken modulo 32) is in `mask`.
    static bool LayerInMask(engine::LayerMask mask, int layer) { return mask.Contains(layer); }
};

} // namespace game
