#pragma once
// A scene's own sky: while enabled on an active object it is the sky (and the ambient light)
// of its scene's renderer; disabled or destroyed, the renderer goes back to the default sky.
// One per scene: the one enabled last wins.
#include "engine/core/Component.h"
#include "engine/render/SkyConfig.h"

namespace engine {

class SceneSky : public Component {
public:
    SkyConfig Sky;

    void OnEnable() override;
    void OnDisable() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("Sky", &SceneSky::Sky);
    }
};

} // namespace engine
