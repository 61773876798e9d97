#pragma once
// A phone player's two thumbs, driving the game's own car round a course by touches alone:
// after every fixed step it looks at the car's pose and speed, picks where a thumb should be
// (the pedal under the right thumb, the steering button or a point on the wheel's rim under
// the left) and sends the touches through the input system's entry points, as the device's
// touch events arrive. In the tilt scheme the left thumb is free and the device is tilted
// instead (the arrow keys, which under --mobile tilt the emulated device and never reach the
// keyboard). Between laps it lifts its thumbs and taps the scheme button, so the laps run
// with the pedal buttons, then the wheel, then tilt.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CarController.h"
#include "game/player/AccelerometerControls.h"
#include "game/player/MobileUI.h"
#include "game/player/SteerWheelUI.h"
#include "tests/apps/wheelhouse/LapCourse.h"

namespace apptest {

class ThumbDriver {
public:
    struct Lap {
        std::string Scheme;  // the scheme's name as the game shows it
        double Seconds = 0;  // line to line (the first from a standing start)
        float FurthestFromLine = 0; // m
        float TopSpeed = 0;  // m/s
    };

    ThumbDriver(const LapCourse& course, float startLine, int laps) : _Course(course), _StartLine(startLine), _Laps(laps) {
        _Progress = startLine;
    }

    const std::vector<Lap>& Laps() const { return _LapsDone; }
    bool Finished() const { return static_cast<int>(_LapsDone.size()) >= _Laps && _Phase == Phase::Done; }
    // Fingers that landed anywhere but where the driver meant (none expected).
    int Misses() const { return _Misses; }
    // Steps in which the keyboard's state or the input map's driving axes moved (none
    // expected: the tilt keys tilt the device and never reach the keyboard).
    int KeyboardSteps() const { return _KeyboardSteps; }

    // After a fixed step: look, then move the thumbs.
    void Step() {
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        game::MobileUI* controls = scene.FindFirst<game::MobileUI>();
        game::CarController* car = controls && controls->UserInput ? controls->UserInput->Car() : nullptr;
        if (car == nullptr) return;
        const glm::vec3 position = car->GetTransform().Position();
        const glm::vec2 ground(position.x, position.z);
        _Progress = _Course.Follow(_Progress, ground);
        if (engine::Input::GetKey(engine::KeyCode::Left) || engine::Input::GetKey(engine::KeyCode::Right) ||
            engine::Input::GetAxisRaw("Horizontal") != 0 || engine::Input::GetAxisRaw("Vertical") != 0) {
            ++_KeyboardSteps;
        }
        switch (_Phase) {
        case Phase::Driving: {
            Lap& lap = Current(*controls);
            lap.FurthestFromLine = std::max(lap.FurthestFromLine, _Course.DistanceFromLine(ground));
            lap.TopSpeed = std::max(lap.TopSpeed, car->CurrentSpeed);
            const float lapEnd = _StartLine + _Course.Length() * static_cast<float>(_LapsDone.size() + 1);
            if (_Progress >= lapEnd) {
                lap.Seconds = engine::Time::GameTime() - _LapStart;
                _LapStart = engine::Time::GameTime();
                _LapsDone.push_back(lap);
                _Lap.reset();
                LiftAll();
                _Phase = static_cast<int>(_LapsDone.size()) < _Laps ? Phase::Switching : Phase::Done;
                _PhaseSteps = 0;
                break;
            }
            Drive(*controls, *car);
            break;
        }
        case Phase::Switching: {
            // The car rolls on while the thumb taps the scheme button at the top left.
            const glm::vec2 button = Centre(controls->SelectNextControl->GetObject());
            if (_PhaseSteps == 1) Touch(PedalFinger, engine::TouchAction::Down, button);
            if (_PhaseSteps == 3) Touch(PedalFinger, engine::TouchAction::Up, button);
            if (_PhaseSteps >= 6) _Phase = Phase::Driving;
            break;
        }
        case Phase::Done: break;
        }
        ++_PhaseSteps;
    }

private:
    enum class Phase { Driving, Switching, Done };
    enum class Pedal { None, Gas, Brake };
    static constexpr std::int64_t PedalFinger = 101, SteerFinger = 102; // device finger ids
    static constexpr float Wheelbase = 2.6f;     // m, near enough for the content car
    static constexpr float StraightSpeed = 13.f; // m/s
    static constexpr float BendSpeed = 8.f;      // m/s

    Lap& Current(const game::MobileUI& controls) {
        if (!_Lap) {
            _Lap = Lap{};
            const game::BaseControls* scheme = controls.ActiveControl();
            _Lap->Scheme = scheme ? scheme->GetObject().Name : "";
            if (_LapsDone.empty()) _LapStart = engine::Time::GameTime();
        }
        return *_Lap;
    }

    static glm::vec2 Centre(const engine::SceneObject& object) {
        const auto* rect = object.GetComponent<engine::RectTransform>();
        return rect ? rect->ScreenRect().Center() : glm::vec2(-1.f);
    }
    static const engine::SceneObject* Child(const engine::Component& parent, const char* name) {
        const engine::Transform* found = parent.GetTransform().Find(name);
        return found ? &found->GetObject() : nullptr;
    }

    // The steering the course asks for, -1..1 of full lock: pure pursuit of a point ahead.
    float WantedSteer(const game::CarController& car) const {
        const float lookAhead = 5.f + 0.45f * car.CurrentSpeed;
        const glm::vec3 position = car.GetTransform().Position();
        const glm::vec3 forward3 = car.GetTransform().Forward();
        const glm::vec2 forward = glm::normalize(glm::vec2(forward3.x, forward3.z));
        const glm::vec2 toTarget = _Course.PointAt(_Progress + lookAhead) - glm::vec2(position.x, position.z);
        const float distance = std::max(glm::length(toTarget), 1.f);
        const glm::vec2 aim = toTarget / distance;
        // Positive to the right: the world is left-handed (x right, z forward).
        const float alpha = std::atan2(forward.y * aim.x - forward.x * aim.y, glm::dot(forward, aim));
        const float wheelAngle = std::atan(2.f * Wheelbase * std::sin(alpha) / distance);
        const float maxSteer = glm::radians(std::max(car.Steer.MaxSteerAngle, 1.f));
        return std::clamp(wheelAngle / maxSteer, -1.f, 1.f);
    }

    void Drive(const game::MobileUI& controls, const game::CarController& car) {
        const game::BaseControls* scheme = controls.ActiveControl();
        if (scheme == nullptr) return;
        // Right thumb: gas below the speed the course allows here, brake well above it.
        const float allowed = _Course.BendsWithin(_Progress, 4.f + car.CurrentSpeed) ? BendSpeed : StraightSpeed;
        Pedal pedal = Pedal::None;
        if (car.CurrentSpeed < allowed - 0.5f) pedal = Pedal::Gas;
        else if (car.CurrentSpeed > allowed + 1.5f) pedal = Pedal::Brake;
        const engine::SceneObject* gas = Child(*scheme, "Gas");
        const engine::SceneObject* brake = Child(*scheme, "Brake");
        MoveThumb(PedalFinger, _PedalDown,
                  pedal == Pedal::Gas     ? std::optional<glm::vec2>(Centre(*gas))
                  : pedal == Pedal::Brake ? std::optional<glm::vec2>(Centre(*brake))
                                          : std::nullopt);

        const float steer = WantedSteer(car);
        if (const engine::SceneObject* left = Child(*scheme, "Left")) {
            // Buttons: full lock while a button is held; held past a third of lock, let go
            // under a tenth, so the held time shapes the steering.
            const engine::SceneObject* right = Child(*scheme, "Right");
            if (steer > 0.3f) _SteerSide = 1;
            else if (steer < -0.3f) _SteerSide = -1;
            else if (std::abs(steer) < 0.1f) _SteerSide = 0;
            MoveThumb(SteerFinger, _SteerDown,
                      _SteerSide > 0   ? std::optional<glm::vec2>(Centre(*right))
                      : _SteerSide < 0 ? std::optional<glm::vec2>(Centre(*left))
                                       : std::nullopt);
        } else if (const engine::SceneObject* wheel = Child(*scheme, "Wheel")) {
            // The wheel: grabbed at the top of its rim, then the thumb goes round the rim to
            // the angle for the wanted steering (clockwise for the right); the wheel follows
            // the thumb's turn about its centre.
            const auto* ui = wheel->GetComponent<game::SteerWheelUI>();
            const auto* rect = wheel->GetComponent<engine::RectTransform>();
            const engine::UiRect box = rect->ScreenRect();
            const float rim = 0.4f * std::min(box.Width(), box.Height());
            const float turn = -std::clamp(steer, -0.95f, 0.95f) * ui->MaxSteerWheelAngle; // counter-clockwise
            const float angle = glm::radians(90.f + turn);
            MoveThumb(SteerFinger, _SteerDown, ui->ScreenCentre() + rim * glm::vec2(std::cos(angle), std::sin(angle)));
        } else if (const auto* tilt = scheme->GetComponent<game::AccelerometerControls>()) {
            // Tilt: the reading the scheme turns into `steer`, reached by lowering one edge
            // or the other.
            const float wanted = std::abs(steer) < 0.02f ? 0.f : std::copysign(tilt->DeadZone + std::abs(steer) * tilt->MaxAngle, steer);
            const float reading = engine::Input::Acceleration().x * 90.f;
            Tilt(reading < wanted - 1.5f ? 1 : reading > wanted + 1.5f ? -1 : 0);
        }
    }

    // A thumb goes to `at` (down there, or sliding there), or lifts when there is nowhere.
    void MoveThumb(std::int64_t finger, std::optional<glm::vec2>& down, std::optional<glm::vec2> at) {
        if (at && !down) Touch(finger, engine::TouchAction::Down, *at);
        else if (at && glm::length(*at - *down) > 0.5f) Touch(finger, engine::TouchAction::Move, *at);
        else if (!at && down) Touch(finger, engine::TouchAction::Up, *down);
        down = at;
    }
    void Touch(std::int64_t finger, engine::TouchAction action, glm::vec2 at) {
        if (at.x < 0 || at.y < 0) ++_Misses;
        engine::InputSystem::InjectTouch(finger, action, at);
    }
    // -1: lower the left edge, 1: the right, 0: neither (the device levels out).
    void Tilt(int side) {
        if (side == _TiltSide) return;
        if (_TiltSide < 0) engine::InputSystem::InjectKey(engine::KeyCode::Left, false);
        if (_TiltSide > 0) engine::InputSystem::InjectKey(engine::KeyCode::Right, false);
        if (side < 0) engine::InputSystem::InjectKey(engine::KeyCode::Left, true);
        if (side > 0) engine::InputSystem::InjectKey(engine::KeyCode::Right, true);
        _TiltSide = side;
    }
    void LiftAll() {
        MoveThumb(PedalFinger, _PedalDown, std::nullopt);
        MoveThumb(SteerFinger, _SteerDown, std::nullopt);
        Tilt(0);
        _SteerSide = 0;
    }

    const LapCourse& _Course;
    const float _StartLine;
    const int _Laps;
    float _Progress = 0;
    Phase _Phase = Phase::Driving;
    int _PhaseSteps = 0;
    double _LapStart = 0;
    std::optional<Lap> _Lap;
    std::vector<Lap> _LapsDone;
    std::optional<glm::vec2> _PedalDown, _SteerDown;
    int _SteerSide = 0, _TiltSide = 0;
    int _Misses = 0;
    int _KeyboardSteps = 0;
};

} // namespace apptest
