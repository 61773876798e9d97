#pragma once
// Watching a race without driving (the executable's --spectate): the player's camera rig and
// HUD follow the leading AI car. The player's controller is bound to the leader and rebound
// when the lead changes (a path driver keeps driving a car the player's input is bound to),
// and the player's own car, which nobody drives now, is taken off the track. It survives
// scene loads, so a restarted scene is watched as well.
//
// A scene without a path driver has nothing to follow: one warning line, and the player
// drives as usual.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/CarController.h"
#include "game/game/GameController.h"

namespace game {

class RaceSpectator : public engine::Component {
public:
    // s of game time the leader must have led before the view moves to it (overtakes in a
    // pack would otherwise swing the camera back and forth).
    float SwitchDelay = 1;
    // s after a scene began without a path driver ranked before the warning line.
    static constexpr double NoRaceAfter = 1;

    // The car followed now, or null.
    CarController* Followed() const { return _Followed.Get(); }

    void OnUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("SwitchDelay", &RaceSpectator::SwitchDelay);
    }

private:
    // A new scene (or the first): forgets the last one.
    void Begin(GameController& game);

    engine::Ref<GameController> _Game;
    engine::Ref<CarController> _Own; // the car the player was given
    engine::Ref<CarController> _Followed;
    engine::Ref<CarController> _Candidate;
    double _CandidateSince = 0;
    double _BegunAt = 0;
    bool _Warned = false;
};

} // namespace game
