#pragma once
// The light control of a car or of a trailer. At start it groups every active lamp
// (LightObject) on its object and below by the lamp's CarLightType and then switches the
// groups: main lights on request, brake lights while the car brakes, reversing lights while
// the car is in a reverse gear, and the turn signals or the hazard lights as a blinking
// routine (on for TurnsSwitchHalfRepeatTime, off as long).
//
// Another lighting can be chained behind this one (AdditionalLighting): every group switch
// and every turn-signal request is repeated down the chain, which is how a hitched trailer's
// lamps follow the car. A chain is walked at most MaxChainLength lightings deep; a link that
// would make it loop back on itself is refused (or, set by a designer, cut at start) with
// one error line, so no switch can run forever.
//
// A lighting without a car (a trailer's) never switches its brake or reversing lamps by
// itself; it only follows the chain.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Telemetry.h"
#include "game/damage/CarLightType.h"
#include "game/damage/LightObject.h"
#include "game/fx/TurnsStates.h"

namespace game {

class CarController;

class CarLighting : public engine::Component {
public:
    // Lightings one switch reaches at the most, this one included.
    static constexpr int MaxChainLength = 8;

    // ---- designer fields
    float TurnsSwitchHalfRepeatTime = 0.5f; // s a blinking lamp stays on, and then off
    std::vector<engine::Ref<LightObject>> MainLights;
    std::vector<engine::Ref<LightObject>> LeftTurnLights;
    std::vector<engine::Ref<LightObject>> RightTurnLights;
    std::vector<engine::Ref<LightObject>> BrakeLights;
    std::vector<engine::Ref<LightObject>> ReverseLights;
    bool MainLightsOnStart = false; // the main-light toggle is switched on in the first frame (night scenes)

    // ---- run-time state
    bool InBrake = false;        // the brake lights are on
    bool MainLightsIsOn = false; // state of the main-light toggle
    engine::RoutineHandle TurnsCotoutine;          // the blink routine that runs
    std::vector<engine::Ref<LightObject>> ActiveTurns; // the lamps it switches
    TurnsStates CurrentTurnsState = TurnsStates::Off;
    // A group was switched (its type and the new state); offered to dashboards and the like.
    engine::Event<CarLightType, bool> OnSetActiveLight;

    // The car whose brake and gear this lighting follows (the one on its object, from start).
    CarController* Car() const { return _Car.Get(); }
    // Leaves the previous car (reversing lights off) and follows `car`'s gear changes.
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const { return _AdditionalLighting.Get(); }
    // Chains `lighting` behind this one (null ends the chain here). A lighting whose own
    // chain leads back to this one is refused with an error line and the chain stays as it was.
    void SetAdditionalLighting(CarLighting* lighting);

    void OnChangeGear(int gear);
    // TryInitSoftSwitch on every lamp of `lights`.
    static void InitSoftSwitches(const std::vector<engine::Ref<LightObject>>& lights);
    // The main-light toggle: flips MainLightsIsOn and switches the main lamps down the chain;
    // nothing without main lamps.
    void SwitchMainLights();
    // Switch one group down the chain and raise OnSetActiveLight on each lighting; the
    // toggle state MainLightsIsOn is left alone.
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    // Main, brake and reversing lamps off, then TurnsEnable(Off); for a trailer left behind.
    void SwithOffAllLights();
    // A turn-signal request down the chain: a new state starts its blinking, the state that
    // is already on switches off (back to Off).
    void TurnsEnable(TurnsStates state);
    // Stops the blinking and switches the blinking lamps off; the state is kept.
    void TurnsDisable();
    // The blink routine of `state`: picks the lamps, then on and off forever.
    engine::Routine DoTurnsEnable(TurnsStates state);
    // Whether the Main, Brake or Reverse group was last switched on (on this lighting, by
    // itself or from up the chain); for a turn-signal type, whether one of its lamps is lit.
    bool GroupIsOn(CarLightType type) const;
    // Puts this lighting's lamps in the state `leader` shows (main, brake, reversing lamps
    // and the blinking), without touching the leader or the toggle state: a trailer hitched
    // to a car with its lights on lights up at once.
    void FollowLighting(const CarLighting& leader);

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime);
        type.Field("MainLights", &CarLighting::MainLights);
        type.Field("LeftTurnLights", &CarLighting::LeftTurnLights);
        type.Field("RightTurnLights", &CarLighting::RightTurnLights);
        type.Field("BrakeLights", &CarLighting::BrakeLights);
        type.Field("ReverseLights", &CarLighting::ReverseLights);
        type.Field("AdditionalLighting", &CarLighting::_AdditionalLighting);
        type.Field("MainLightsOnStart", &CarLighting::MainLightsOnStart);
        type.Method("SwitchMainLights", &CarLighting::SwitchMainLights);
        type.Method("SwithOffAllLights", &CarLighting::SwithOffAllLights);
        type.Method("TurnsDisable", &CarLighting::TurnsDisable);
    }

private:
    void CollectLights();
    // Cuts a designer chain where it loops back into itself, with one error line.
    void CutLoopingChain();
    // `apply` on this lighting and each one down the chain, MaxChainLength at the most.
    template <class F>
    void ForEachInChain(F apply);
    void SwitchGroup(const std::vector<engine::Ref<LightObject>>& group, CarLightType type, bool value);
    void TurnsEnableHere(TurnsStates state);
    void AddTelemetry(engine::Telemetry::Record& record) const;

    engine::Ref<CarController> _Car;
    engine::Ref<CarLighting> _AdditionalLighting;
    bool _MainOn = false, _BrakeOn = false, _ReverseOn = false;
    bool _FirstUpdate = true;
};

} // namespace game
