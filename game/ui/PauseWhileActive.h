#pragma once
// Pauses the game (time scale 0) while its object is active, for panels such as the ad
// break. When the object goes inactive or away (a button hides it, a scene load removes it)
// the time scale it found comes back, unless something else changed it meanwhile.
#include "engine/core/Component.h"

namespace game {

class PauseWhileActive : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder&) {}

private:
    float _ResumeScale = 1;
    bool _Paused = false;
};

} // namespace game
