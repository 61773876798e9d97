#pragma once
// A phone player on foot, by touches alone: after every fixed step it looks at the walker and
// the car it is going for, and works the on-screen controls the game shows: the move stick
// to walk to the car's driver's door, the look stick to face the door and look down at it,
// GET IN; then in the car the gas pedal for a while and the hand brake to a stop; then GET
// OUT. It notes which controls were shown at each stage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CarController.h"
#include "game/player/CharacterInput.h"
#include "game/player/MobileUI.h"
#include "game/player/PlayerController.h"
#include "game/player/SimpleCharacterController.h"

namespace apptest {

class WalkerThumbs {
public:
    enum class Stage { Walking, Turning, Entering, Driving, Braking, Leaving, Done };
    // How many steps of a stage showed each set of controls.
    struct Shown {
        int Steps = 0;
        int OnFootControls = 0;  // the sticks and GET IN
        int DrivingControls = 0; // the phone's driving layout
        int GetOut = 0;          // its GET OUT button
    };

    explicit WalkerThumbs(std::string car) : _CarName(std::move(car)) {}

    Stage Current() const { return _Stage; }
    const Shown& At(Stage stage) const { return _Shown[static_cast<int>(stage)]; }
    std::string LookedAt;              // the car in reach when GET IN was tapped
    glm::vec3 ParkedAt{0.f}, StoppedAt{0.f}; // the car before and after the drive
    float TopSpeed = 0;                // m/s in the drive
    int Steps = 0;
    // Poses a few steps after GET OUT.
    struct Poses {
        bool WalkerActive = false;
        glm::vec3 Walker{0.f}, WalkerForward{0.f}, Car{0.f}, CarRight{0.f}, CarForward{0.f};
    } Out;
    bool Finished = false;

    void Step() {
        ++Steps;
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        game::SimpleCharacterController* walker = scene.FindFirst<game::SimpleCharacterController>(true);
        engine::SceneObject* carObject = scene.Find(_CarName);
        game::CarController* car = carObject ? carObject->GetComponent<game::CarController>() : nullptr;
        if (walker == nullptr || car == nullptr || !walker->Input) return;
        const game::CharacterInput& input = *walker->Input;
        game::MobileUI* driving = scene.FindFirst<game::MobileUI>(true);
        Note(input, driving);
        if (Steps == 1) ParkedAt = car->GetTransform().Position();
        ++_StageSteps;

        switch (_Stage) {
        case Stage::Walking: {
            // To a point beside the driver's door (the left), a little more than an arm's
            // length out, level with the car's middle.
            const engine::Transform& body = car->GetTransform();
            const glm::vec3 door = body.Position() - body.Right() * 2.0f;
            const glm::vec3 to = door - walker->GetTransform().Position();
            const glm::vec2 flat(to.x, to.z);
            if (glm::length(flat) < 0.25f) {
                Thumb(LeftFinger, _Left, std::nullopt);
                Next(Stage::Turning);
                break;
            }
            // The stick in the walker's own frame: up walks forward, right steps right.
            const glm::vec3 forward = walker->GetTransform().Forward(), right = walker->GetTransform().Right();
            const glm::vec2 push(glm::dot(to, right), glm::dot(to, forward));
            const float reach = std::min(1.f, glm::length(flat) / 1.5f) * input.MoveStick->MaxRadius;
            Stick(LeftFinger, _Left, *input.MoveStick, glm::normalize(push) * std::max(reach, 40.f));
            break;
        }
        case Stage::Turning: {
            // Face the car (its right, from the left side) and look down at the door.
            const glm::vec3 forward = walker->GetTransform().Forward();
            const glm::vec3 wanted = car->GetTransform().Right();
            const float yawError = glm::degrees(std::atan2(forward.z * wanted.x - forward.x * wanted.z, glm::dot(forward, wanted)));
            const float pitchError = 25.f - walker->CameraVerticlaAngle; // degrees further down
            if (std::abs(yawError) < 1.f && std::abs(pitchError) < 2.f && walker->CarInReach() == car) {
                Thumb(RightFinger, _Right, std::nullopt);
                Next(Stage::Entering);
                break;
            }
            const float radius = input.ViewStick->MaxRadius;
            const glm::vec2 push(std::clamp(yawError * 6.f, -radius, radius), std::clamp(-pitchError * 6.f, -radius, radius));
            Stick(RightFinger, _Right, *input.ViewStick, push);
            break;
        }
        case Stage::Entering: {
            if (_StageSteps == 1) {
                const game::CarController* reach = walker->CarInReach();
                LookedAt = reach ? reach->GetObject().Name : "";
            }
            Tap(*input.EntrerInCarBtn, 1);
            if (_StageSteps > 6) Next(Stage::Driving);
            break;
        }
        case Stage::Driving: {
            if (driving == nullptr || driving->ActiveControl() == nullptr) break;
            TopSpeed = std::max(TopSpeed, car->CurrentSpeed);
            const engine::Transform* gas = driving->ActiveControl()->GetTransform().Find("Gas");
            Thumb(RightFinger, _Right, Centre(gas->GetObject()));
            if (_StageSteps > 150) { // 3 s
                Thumb(RightFinger, _Right, std::nullopt);
                Next(Stage::Braking);
            }
            break;
        }
        case Stage::Braking: {
            const engine::Transform* brake = driving->ActiveControl()->GetTransform().Find("Hand brake");
            Thumb(RightFinger, _Right, Centre(brake->GetObject()));
            if (_StageSteps > 20 && car->CurrentSpeed < 0.2f) {
                Thumb(RightFinger, _Right, std::nullopt);
                StoppedAt = car->GetTransform().Position();
                Next(Stage::Leaving);
            }
            break;
        }
        case Stage::Leaving: {
            Tap(*driving->ExitFromCar, 3);
            if (_StageSteps > 10) Next(Stage::Done);
            break;
        }
        case Stage::Done:
            if (_StageSteps == 5) {
                Out.WalkerActive = walker->GetObject().ActiveInHierarchy();
                Out.Walker = walker->GetTransform().Position();
                Out.WalkerForward = walker->GetTransform().Forward();
                Out.Car = car->GetTransform().Position();
                Out.CarRight = car->GetTransform().Right();
                Out.CarForward = car->GetTransform().Forward();
                Finished = true;
            }
            break;
        }
    }

private:
    static constexpr std::int64_t LeftFinger = 201, RightFinger = 202; // device finger ids

    void Next(Stage stage) {
        _Stage = stage;
        _StageSteps = 0;
    }
    void Note(const game::CharacterInput& input, const game::MobileUI* driving) {
        Shown& shown = _Shown[static_cast<int>(_Stage)];
        const bool drivingShown = driving != nullptr && driving->GetObject().ActiveInHierarchy();
        ++shown.Steps;
        shown.OnFootControls += input.PfrentForUI && input.PfrentForUI->ActiveInHierarchy() ? 1 : 0;
        shown.DrivingControls += drivingShown ? 1 : 0;
        shown.GetOut += drivingShown && driving->ExitFromCar && driving->ExitFromCar->GetObject().ActiveInHierarchy() ? 1 : 0;
    }
    static glm::vec2 Centre(const engine::SceneObject& object) {
        return object.GetComponent<engine::RectTransform>()->ScreenRect().Center();
    }
    // Down on the stick's centre, then dragged so that its knob sits `offset` from its rest
    // point (canvas units, pixels here): the thumb moves by what the knob still lacks, as a
    // player watching the knob does.
    void Stick(std::int64_t finger, std::optional<glm::vec2>& down, const game::MobileStickUI& stick, glm::vec2 offset) {
        if (!down) {
            Thumb(finger, down, Centre(stick.GetObject()));
            return;
        }
        // A fresh drag first moves the thumb off its landing point.
        const glm::vec2 lacking = stick.IsPressed ? offset - stick.StickPos : offset;
        Thumb(finger, down, *down + (stick.IsPressed ? lacking : glm::normalize(offset + glm::vec2(1e-3f)) * 20.f));
    }
    // A tap of the right thumb on `button`, down at the stage's step `at`, up two steps later.
    void Tap(const engine::Component& button, int at) {
        const glm::vec2 centre = Centre(button.GetObject());
        if (_StageSteps == at) engine::InputSystem::InjectTouch(RightFinger, engine::TouchAction::Down, centre);
        if (_StageSteps == at + 2) engine::InputSystem::InjectTouch(RightFinger, engine::TouchAction::Up, centre);
    }
    void Thumb(std::int64_t finger, std::optional<glm::vec2>& down, std::optional<glm::vec2> at) {
        if (at && !down) engine::InputSystem::InjectTouch(finger, engine::TouchAction::Down, *at);
        else if (at && glm::length(*at - *down) > 0.25f) engine::InputSystem::InjectTouch(finger, engine::TouchAction::Move, *at);
        else if (!at && down) engine::InputSystem::InjectTouch(finger, engine::TouchAction::Up, *down);
        down = at;
    }

    std::string _CarName;
    Stage _Stage = Stage::Walking;
    int _StageSteps = 0;
    std::optional<glm::vec2> _Left, _Right;
    Shown _Shown[7];
};

} // namespace apptest
