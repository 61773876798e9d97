#pragma once
// The driving scene's game flow: at start it gathers the scene's vehicles, picks the car the
// player drives (or places one from the game settings when the scene has none), creates the
// player controller for the platform and binds it; afterwards it serves the player's next
// car, restart and time-scale commands.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/CarController.h"
#include "game/core/Singleton.h"
#include "game/core/VehicleController.h"

namespace game {

class InitializePlayer;

class GameController : public Singleton<GameController> {
public:
    static constexpr float MinTimeScale = 0.1f;
    static constexpr float MaxTimeScale = 2.0f;

    engine::Ref<engine::Text> TimeScaleText;                 // shown while the time scale is not 1
    std::vector<engine::Ref<engine::Transform>> StartPositions; // spawn points; the first places a created car
    std::vector<engine::Ref<CarController>> AllCars;         // switching order; designer entries first
    bool m_SplitScreen = false;
    std::vector<engine::Ref<VehicleController>> AllVehicles;

    InitializePlayer* Player1() const;
    void SetPlayer1(InitializePlayer* player);
    InitializePlayer* Player2() const;
    void SetPlayer2(InitializePlayer* player);
    CarController* PlayerCar1() const { return _PlayerCar1.Get(); }
    void SetPlayerCar1(CarController* car) { _PlayerCar1 = car; }
    CarController* PlayerCar2() const { return _PlayerCar2.Get(); }
    void SetPlayerCar2(CarController* car) { _PlayerCar2 = car; }

    // Never true: sound has no split-screen support.
    static bool SplitScreen();

    void SetNextCar();
    void RestartScene();
    void ChangeTimeScale(float delta);
    // The label shows `scale` while it is not 1 and hides at 1.
    void ShowTimeScale(float scale);
    void UpdateSelectedCars();
    // Binds `car` to `player`, creating the platform's player controller when `player` is null.
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

    void OnStart() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Singleton<GameController>::Reflect(type);
        type.Field("TimeScaleText", &GameController::TimeScaleText);
        type.Field("StartPositions", &GameController::StartPositions);
        type.Field("AllCars", &GameController::AllCars);
        type.Field("m_SplitScreen", &GameController::m_SplitScreen);
        type.Method("SetNextCar", &GameController::SetNextCar);
        type.Method("RestartScene", &GameController::RestartScene);
        type.Method("UpdateSelectedCars", &GameController::UpdateSelectedCars);
    }

private:
    engine::Ref<InitializePlayer> _Player1, _Player2;
    engine::Ref<CarController> _PlayerCar1, _PlayerCar2;
};

} // namespace game
