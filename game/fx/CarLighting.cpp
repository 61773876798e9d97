/*
 * Turns lamp requests into switches on lists of lamps and hands the same request to the lightings
 * chained behind. Start-up fills the lists first, then follows the car, prepares the lamps and
 * checks the chain. After that the brake is polled every update, reversing follows the car's gear
 * event, and main lights and turn signals wait for a caller. The public switches pass through
 * ForEachInChain to SwitchGroup or TurnsEnableHere on the lightings reached. The main, brake and
 * reverse flags hold what was last asked for, apart from what is really lit, so FollowLighting can
 * copy them to a lighting that joins later.
 */
#include "game/fx/CarLighting.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/CarController.h"

namespace game {

namespace {
using LampList = std::vector<engine::Ref<LightObject>>;

// Empty entries are skipped, so a list may keep the slot of a lamp that is gone.
void SwitchLamps(const LampList& lamps, bool value) {
    for (const auto& lamp : lamps) {
        if (lamp) lamp->Switch(value, false);
    }
}

bool LampListed(const LampList& lamps, const LightObject* lamp) {
    return std::any_of(lamps.begin(), lamps.end(), [lamp](const auto& listed) { return listed.Get() == lamp; });
}

bool AnyLampLit(const LampList& lamps) {
    return std::any_of(lamps.begin(), lamps.end(), [](const auto& lamp) { return lamp && lamp->LightIsOn(); });
}
} // namespace

// The link is read after `apply` has run on a lighting. The depth limit matters even with
// CutLoopingChain, because SetCar can walk the chain before OnStart has cut a loop.
template <class F>
void CarLighting::ForEachInChain(F apply) {
    CarLighting* lighting = this;
    for (int depth = 0; lighting != nullptr && depth < MaxChainLength; ++depth) {
        apply(*lighting);
        lighting = lighting->AdditionalLighting();
    }
}

// ---------------------------------------------------------------- car and chain

void CarLighting::SetCar(CarController* car) {
    // Unsubscribing comes first, so passing the same car again leaves one subscription, not two.
    // The old car's gear events no longer arrive after this, so nothing else would put out
    // reversing lamps that it had lit.
    if (CarController* previous = _Car.Get()) {
        previous->OnChangeGearAction.UnsubscribeAll(this);
        SetActiveReverse(false);
    }
    _Car = car;
    if (car != nullptr) car->OnChangeGearAction.Subscribe([this](int gear) { OnChangeGear(gear); }, this);
}

void CarLighting::SetAdditionalLighting(CarLighting* lighting) {
    // The walk starts at `lighting` itself, so chaining a lighting to itself is refused at the
    // first step. It must finish before the link is stored, since the old link has to survive a
    // refusal.
    for (CarLighting* next = lighting; next != nullptr; next = next->AdditionalLighting()) {
        if (next != this) continue;
        engine::Log::Error("[CarLighting] " + GetObject().Name + ": AdditionalLighting on " +
                           lighting->GetObject().Name + " would lead back here; not chained");
        return;
    }
    _AdditionalLighting = lighting;
}

// Walks from this lighting and remembers those passed. With A to B to A, `seen` holds A and B when
// B's next turns out to be A, so B's link is cut and A to B stays. Without a loop, a chain of
// eight passes because the eighth has no next; a ninth makes the eighth lose its link.
void CarLighting::CutLoopingChain() {
    std::array<const CarLighting*, MaxChainLength> seen{};
    CarLighting* lighting = this;
    for (int depth = 0; depth < MaxChainLength; ++depth) {
        seen[static_cast<std::size_t>(depth)] = lighting;
        CarLighting* next = lighting->AdditionalLighting();
        if (next == nullptr) return;
        const bool loops = std::find(seen.begin(), seen.begin() + depth + 1, next) != seen.begin() + depth + 1;
        if (loops || depth + 1 == MaxChainLength) {
            engine::Log::Error("[CarLighting] " + lighting->GetObject().Name + ": AdditionalLighting " +
                               next->GetObject().Name +
                               (loops ? " loops back into the chain" : " makes the chain longer than " +
                                                                           std::to_string(MaxChainLength)) +
                               "; the link is cut");
            lighting->_AdditionalLighting = nullptr;
            return;
        }
        lighting = next;
    }
}

// ---------------------------------------------------------------- set-up

void CarLighting::OnStart() {
    // Has to come before InitSoftSwitches, or the lamps found here would miss that step.
    CollectLights();
    SetCar(GetComponent<CarController>());
    for (const LampList* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights}) {
        InitSoftSwitches(*group);
    }
    CutLoopingChain();
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

void CarLighting::CollectLights() {
    for (LightObject* lamp : GetObject().GetComponentsInChildren<LightObject>()) {
        LampList* group = nullptr;
        switch (lamp->CarLightType) {
        case CarLightType::Main: group = &MainLights; break;
        case CarLightType::Brake: group = &BrakeLights; break;
        case CarLightType::TurnLeft: group = &LeftTurnLights; break;
        case CarLightType::TurnRight: group = &RightTurnLights; break;
        case CarLightType::Reverse: group = &ReverseLights; break;
        }
        // A lamp the designer listed already is not switched twice.
        if (group != nullptr && !LampListed(*group, lamp)) group->emplace_back(lamp);
    }
}

void CarLighting::InitSoftSwitches(const LampList& lights) {
    for (const auto& lamp : lights) {
        if (lamp) lamp->TryInitSoftSwitch();
    }
}

void CarLighting::OnDestroy() {
    // The subscribed lambda holds `this`; left in the car's event it would be called on a
    // destroyed lighting at the next gear change.
    if (CarController* car = _Car.Get()) car->OnChangeGearAction.UnsubscribeAll(this);
}

// ---------------------------------------------------------------- groups

void CarLighting::OnUpdate() {
    // Not at start: the lamps, started after their lighting, take their own start state then.
    if (_FirstUpdate) {
        _FirstUpdate = false;
        // SwitchMainLights is a toggle, so without the second test lights already switched on
        // before the first update would go out here.
        if (MainLightsOnStart && !MainLightsIsOn) SwitchMainLights();
    }
    const CarController* car = _Car.Get();
    const bool brake = car != nullptr && car->CurrentBrake > 0.f;
    // Acts on a change alone, so the chain is not walked every frame. SetActiveBrake leaves
    // InBrake untouched, so a lighting without a car stays at false here and does not undo what
    // came down the chain. If the car goes away while braking, `brake` turns false and the lamps
    // are released.
    if (brake == InBrake) return;
    InBrake = brake;
    SetActiveBrake(brake);
}

void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

// The flags are set before the event is raised, so a listener that calls GroupIsOn gets the new
// state. They are set for an empty group too: a car without brake lamps still passes its braking
// on through FollowLighting.
void CarLighting::SwitchGroup(const LampList& group, CarLightType type, bool value) {
    if (type == CarLightType::Main) _MainOn = value;
    if (type == CarLightType::Brake) _BrakeOn = value;
    if (type == CarLightType::Reverse) _ReverseOn = value;
    SwitchLamps(group, value);
    SafeInvoke(OnSetActiveLight, type, value);
}

void CarLighting::SwitchMainLights() {
    if (MainLights.empty()) return;
    MainLightsIsOn = !MainLightsIsOn;
    SetActiveMainLights(MainLightsIsOn);
}

void CarLighting::SetActiveMainLights(bool value) {
    ForEachInChain(
        [value](CarLighting& lighting) { lighting.SwitchGroup(lighting.MainLights, CarLightType::Main, value); });
}

void CarLighting::SetActiveBrake(bool value) {
    ForEachInChain(
        [value](CarLighting& lighting) { lighting.SwitchGroup(lighting.BrakeLights, CarLightType::Brake, value); });
}

void CarLighting::SetActiveReverse(bool value) {
    ForEachInChain(
        [value](CarLighting& lighting) { lighting.SwitchGroup(lighting.ReverseLights, CarLightType::Reverse, value); });
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    // Off ends at Off whichever way TurnsEnableHere goes, so this does not toggle a signal on.
    TurnsEnable(TurnsStates::Off);
}

bool CarLighting::GroupIsOn(CarLightType type) const {
    switch (type) {
    case CarLightType::Main: return _MainOn;
    case CarLightType::Brake: return _BrakeOn;
    case CarLightType::Reverse: return _ReverseOn;
    // The turn signals have no flag, so the answer is read from the lamps and can change with each
    // half of the blink.
    case CarLightType::TurnLeft: return AnyLampLit(LeftTurnLights);
    case CarLightType::TurnRight: return AnyLampLit(RightTurnLights);
    }
    return false;
}

void CarLighting::FollowLighting(const CarLighting& leader) {
    SwitchGroup(MainLights, CarLightType::Main, leader._MainOn);
    SwitchGroup(BrakeLights, CarLightType::Brake, leader._BrakeOn);
    SwitchGroup(ReverseLights, CarLightType::Reverse, leader._ReverseOn);
    // Equal states must not reach TurnsEnableHere, which would take them as a repeat and switch
    // the signal off. The same toggle is used on purpose when the leader is Off: passing this
    // lighting's own state, say Left, ends at Off. With the leader at Right and this one at Left,
    // Right is passed and replaces Left.
    if (leader.CurrentTurnsState != CurrentTurnsState) {
        TurnsEnableHere(leader.CurrentTurnsState == TurnsStates::Off ? CurrentTurnsState : leader.CurrentTurnsState);
    }
}

// ---------------------------------------------------------------- turn signals

void CarLighting::TurnsDisable() {
    // The routine is stopped before the lamps go off, as it may be waiting in its lit half and
    // they would otherwise stay on.
    StopRoutine(TurnsCotoutine);
    TurnsCotoutine = {};
    SwitchLamps(ActiveTurns, false);
}

void CarLighting::TurnsEnable(TurnsStates state) {
    ForEachInChain([state](CarLighting& lighting) { lighting.TurnsEnableHere(state); });
}

void CarLighting::TurnsEnableHere(TurnsStates state) {
    // Must run before the new routine, which refills ActiveTurns: the lamps of the old signal are
    // known from that list alone.
    TurnsDisable();
    if (CurrentTurnsState == state) {
        // The same request again switches the signal off.
        if (state == TurnsStates::Left) SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
        if (state == TurnsStates::Right || state == TurnsStates::Alarm) {
            SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
        }
        CurrentTurnsState = TurnsStates::Off;
        return;
    }
    CurrentTurnsState = state;
    TurnsCotoutine = StartRoutine(DoTurnsEnable(state));
}

engine::Routine CarLighting::DoTurnsEnable(TurnsStates state) {
    // ActiveTurns receives a copy of the group, so lamps added to a group later join in at the
    // next request. The loop has no exit of its own and ends when TurnsDisable stops the routine.
    // With a half time of 0.5 s a full blink takes 1 s; the field is read at each wait, so a new
    // value counts from the next half.
    ActiveTurns.clear();
    switch (state) {
    case TurnsStates::Left:
        ActiveTurns = LeftTurnLights;
        SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
        break;
    case TurnsStates::Right:
        ActiveTurns = RightTurnLights;
        SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
        break;
    case TurnsStates::Alarm:
        ActiveTurns.insert(ActiveTurns.end(), LeftTurnLights.begin(), LeftTurnLights.end());
        ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
        SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
        break;
    case TurnsStates::Off: break;
    }
    while (true) {
        SwitchLamps(ActiveTurns, true);
        co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
        SwitchLamps(ActiveTurns, false);
        co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
    }
}

void CarLighting::AddTelemetry(engine::Telemetry::Record& record) const {
    const CarController* car = _Car.Get();
    // A lighting without a car, such as a trailer's, writes nothing, so it cannot overwrite the
    // player's "lights" record.
    if (car == nullptr || !car->IsPlayerVehicle) return;
    std::string turns;
    for (const auto& [state, name] : engine::EnumNames<TurnsStates>) {
        if (state == CurrentTurnsState) turns = name;
    }
    // Lamps lit, so a broken lamp reads dark whatever its group asked for.
    record["lights"] = {
        {"main", AnyLampLit(MainLights)},       {"brake", AnyLampLit(BrakeLights)},
        {"reverse", AnyLampLit(ReverseLights)}, {"left", AnyLampLit(LeftTurnLights)},
        {"right", AnyLampLit(RightTurnLights)}, {"turns", turns},
    };
}

} // namespace game
