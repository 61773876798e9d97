/*
 * Turns what the scene holds into a playable set-up at start: the lists are rid of dead references
 * and filled from the scene, a first car is chosen or cloned, and a player controller is bound to
 * it. Later commands work on the same state: changing car moves one place along AllCars and binds
 * the existing controller again, since a controller is created only while the player reference is
 * null. A new time scale goes to the clock, the label and the sound together.
 */
#include "game/game/GameController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "game/core/B.h"
#include "game/core/GameSettings.h"
#include "game/core/MathExtentions.h"
#include "game/core/ResourcesSettings.h"
#include "game/fx/SoundHelper.h"
#include "game/fx/VehicleSFX.h"
#include "game/player/InitializePlayer.h"

namespace game {

InitializePlayer* GameController::Player1() const { return _Player1.Get(); }
void GameController::SetPlayer1(InitializePlayer* player) { _Player1 = player; }
InitializePlayer* GameController::Player2() const { return _Player2.Get(); }
void GameController::SetPlayer2(InitializePlayer* player) { _Player2 = player; }

// Can be asked while no controller exists: a null instance gives false.
bool GameController::SplitScreen() {
    const GameController* instance = Instance();
    return instance != nullptr && instance->m_SplitScreen && SoundHelper::SoundSupportSplitScreen();
}

void GameController::OnStart() {
    // The time scale outlives a restart, and so must its label.
    ShowTimeScale(engine::Time::TimeScale());
    engine::Scene& scene = GetObject().GetScene();

    // Dead entries go first, so a list of nothing but empty references falls back to the objects
    // tagged Respawn, and front() below is a live point.
    std::erase_if(StartPositions, [](const auto& point) { return !point; });
    if (StartPositions.empty()) {
        for (engine::SceneObject* spawn : scene.FindAllWithTag("Respawn")) StartPositions.emplace_back(&spawn->GetTransform());
    }
    std::erase_if(AllCars, [](const auto& car) { return !car; });
    AllVehicles.clear();
    for (VehicleController* vehicle : scene.FindAll<VehicleController>()) AllVehicles.emplace_back(vehicle);
    // Cars already listed keep their place and the rest are appended: with {blue} listed and red
    // and blue in the scene, the list becomes {blue, red}.
    for (CarController* car : scene.FindAll<CarController>()) {
        const bool listed = std::any_of(AllCars.begin(), AllCars.end(), [car](const auto& known) { return known.Get() == car; });
        if (!listed) AllCars.emplace_back(car);
    }

    if (!PlayerCar1()) {
        if (!AllCars.empty()) {
            SetPlayerCar1(AllCars.front().Get());
        } else {
            const CarController* template_ = nullptr;
            for (const auto& vehicle : B::GameSettings().AvailableVehicles) {
                // The assignment in the condition leaves template_ at the first entry with a
                // CarController on its object, or null when none has one.
                if (vehicle && (template_ = vehicle->GetComponent<CarController>()) != nullptr) break;
            }
            if (template_ == nullptr) {
                engine::Log::Error(
                    "[GameController] No car to drive: the scene has no car and AvailableVehicles has no CarController");
                return;
            }
            CarController* clone = engine::InstantiateComponent(template_);
            if (clone == nullptr) return;
            if (!StartPositions.empty()) {
                clone->GetTransform().SetPosition(StartPositions.front()->Position());
                clone->GetTransform().SetRotation(StartPositions.front()->Rotation());
            }
            SetPlayerCar1(clone);
            // The clone was made after both scene searches, so it is added by hand; otherwise
            // SetNextCar would not find it in AllCars.
            AllVehicles.emplace_back(clone);
            AllCars.emplace_back(clone);
        }
    }
    SetPlayer1(UpdateSelectedCar(Player1(), PlayerCar1()));
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}

// Returns the player to store, null when no controller could be made. A player passed in is reused
// and bound to the new car.
InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
    if (player == nullptr) {
        const ResourcesSettings& resources = B::ResourcesSettings();
        const engine::SceneObject* template_ = GameSettings::IsMobilePlatform()
                                                   ? resources.PlayerControllerPrefab_ForMobile.Get()
                                                   : resources.PlayerControllerPrefab.Get();
        if (template_ == nullptr || template_->GetComponent<InitializePlayer>() == nullptr) {
            engine::Log::Error("[GameController] The resource settings have no player controller template for this platform");
            return nullptr;
        }
        player = engine::InstantiateComponent(template_->GetComponent<InitializePlayer>());
        if (player == nullptr) return nullptr;
    }
    if (player->Initialize(car)) {
        const std::string& name = player->Vehicle()->GetObject().Name;
        player->GetObject().Name = "PlayerController_" + name;
        engine::Log::Info("Player for " + name + " is initialized");
    }
    return player;
}

void GameController::UpdateSelectedCars() { SetPlayer1(UpdateSelectedCar(Player1(), PlayerCar1())); }

void GameController::SetNextCar() {
    std::erase_if(AllCars, [](const auto& car) { return !car; });
    if (AllCars.empty()) return;
    int index = 1;
    if (CarController* current = PlayerCar1()) {
        // The outgoing car's listener is removed while PlayerCar1 still points to that car; after
        // the switch below, this method could no longer reach it that way.
        if (game::VehicleSFX* sounds = current->GetVehicleSFX()) sounds->RemoveStudioListiner();
        const auto found = std::find_if(AllCars.begin(), AllCars.end(), [current](const auto& car) { return car.Get() == current; });
        index = static_cast<int>(found - AllCars.begin()) + 1;
    }
    // The index can be one past the end: with three cars and the last one current it is 3, to be
    // brought back into 0 to 2.
    index = MathExtentions::Repeat(index, 0, static_cast<int>(AllCars.size()) - 1);
    SetPlayerCar1(AllCars[static_cast<std::size_t>(index)].Get());
    SetPlayer1(UpdateSelectedCar(Player1(), PlayerCar1()));
}

void GameController::RestartScene() { engine::Runtime::Get().ReloadActiveScene(); }

void GameController::ChangeTimeScale(float delta) {
    // Snapped to 1e-4 so that repeated tenth steps do not drift (ten presses down from 2 must
    // read 0.9, not 0.8999997).
    const float sum = engine::math::Clamp(engine::Time::TimeScale() + delta, MinTimeScale, MaxTimeScale);
    // Both limits lie on the 1e-4 grid, so rounding after the clamp stays in range: 0.15 with a
    // delta of -0.1 gives 0.05, clamped to 0.1 and still 0.1 here.
    const float scale = std::round(sum * 10000.f) / 10000.f;
    engine::Time::SetTimeScale(scale);
    ShowTimeScale(scale);
    SoundHelper::ChangeSoundTimeScale(scale);
}

void GameController::ShowTimeScale(float scale) {
    if (!TimeScaleText) return;
    TimeScaleText->GetObject().SetActive(!engine::math::Approximately(scale, 1.f));
    TimeScaleText->SetText("Time scale: " + engine::math::FormatGeneral(scale));
}

} // namespace game
