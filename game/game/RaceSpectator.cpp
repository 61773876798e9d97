#include "game/game/RaceSpectator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/ai/PositioningAIControl.h"
#include "game/ai/RaceTracker.h"

namespace game {

void RaceSpectator::Begin(GameController& game) {
    _Game = &game;
    _Own = game.PlayerCar1();
    _Followed.Reset();
    _Candidate.Reset();
    _BegunAt = engine::Time::GameTime();
    _Warned = false;
}

void RaceSpectator::OnUpdate() {
    GameController* game = GameController::Instance();
    if (game == nullptr || !game->HasStarted()) return;
    if (_Game.Get() != game) Begin(*game);

    const RaceTracker* tracker = RaceTracker::Instance();
    const PositioningAIControl* leader = tracker ? tracker->Leader() : nullptr;
    CarController* car = leader ? leader->Car() : nullptr;
    const double now = engine::Time::GameTime();
    if (car == nullptr) {
        // The drivers rank themselves in their first steps; a scene with none has no race.
        if (!_Followed && !_Warned && now - _BegunAt > NoRaceAfter) {
            engine::Log::Warning("Nothing to spectate: no AI driver follows a path in this scene");
            _Warned = true;
        }
        return;
    }
    if (car != _Candidate.Get()) {
        _Candidate = car;
        _CandidateSince = now;
    }
    const bool first = !_Followed;
    if (car == _Followed.Get() || (!first && now - _CandidateSince < SwitchDelay)) return;
    // The player controller stops the engine of a car it leaves; a car the view leaves races on.
    CarController* previous = _Followed.Get();
    const bool running = previous != nullptr && previous->EngineIsOn;
    const float rpm = previous != nullptr ? previous->EngineRPM : 0.f;
    _Followed = car;
    game->SetPlayerCar1(car);
    game->UpdateSelectedCars();
    if (running && !previous->EngineIsOn) {
        previous->EngineIsOn = true;
        previous->EngineRPM = rpm;
    }
    // Nobody drives the player's own car now: off the track with it.
    if (CarController* own = _Own.Get(); first && own != nullptr && own != car &&
                                         own->GetComponent<PositioningAIControl>() == nullptr) {
        own->GetObject().SetActive(false);
    }
}

} // namespace game
