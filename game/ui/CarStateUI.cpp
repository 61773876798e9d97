/*
 * Shows the bound vehicle's state on the HUD. Initialize clones the wheel icons and dial marks
 * from templates and subscribes to part health; OnUpdate then polls the vehicle for texts, needle,
 * colours, gauges and lamps, while the damage icons change only through the health events. The
 * clones and subscriptions are held in WheelImages, DialMarks and ActionsDict, which Uninitialize
 * empties before the base unbinds. The needle, the dial marks and the coloured arcs share one
 * mapping from rpm to angle, so they line up on the same sweep.
 */
#include "game/ui/CarStateUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/RectTransform.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/core/Wheel.h"
#include "game/damage/DamageableObject.h"

namespace game {

namespace {

namespace math = engine::math;
using engine::Color;
using engine::Vector3;

const Vector3 LocalForward(0.f, 0.f, 1.f);

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* target = text.Get()) target->SetText(value);
}

std::string TextOf(const engine::Ref<engine::Text>& text) {
    const engine::Text* target = text.Get();
    return target != nullptr ? target->GetText() : std::string();
}

// Changes only the alpha, so a lamp keeps the tint set on its image.
void SetAlpha(engine::Image* image, float alpha) {
    if (image == nullptr) return;
    Color color = image->Color;
    color.a = alpha;
    image->Color = color;
}

} // namespace

// ---- text rules

CarStateUI::RpmState CarStateUI::RpmStateFor(float rpm, float cutOffRpm) {
    // High has to be tested first, since such an rpm passes the Medium test too. With a cut-off of
    // 7000, 6701 is High, 6700 is still Medium and 5500 is Low.
    if (rpm > cutOffRpm - HighRpmMargin) return RpmState::High;
    if (rpm > cutOffRpm - MediumRpmMargin) return RpmState::Medium;
    return RpmState::Low;
}

std::string CarStateUI::GearText(int gear) {
    if (gear < 0) return RearGear;
    if (gear == 0) return NeutralGear;
    return std::to_string(gear);
}

float CarStateUI::RpmAngle(float rpm, float maxRpm) const {
    // The share is not clamped here, so callers keep rpm within the dial themselves. With a sweep
    // from 120 to -120 degrees, 2000 of 8000 rpm gives 120 - 240 * 0.25 = 60.
    const float share = maxRpm > 0.f ? rpm / maxRpm : 0.f;
    return ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * share;
}

// Halves go to the even neighbour: 72.5 rounds to 72 and 73.5 to 74.
std::string CarStateUI::SpeedText(float speedInHour) { return std::to_string(math::RoundHalfToEven(speedInHour)); }

std::string CarStateUI::WheelImageName(const std::string& templateName, int index) {
    return templateName + "_" + std::to_string(index);
}

// ---- binding

void CarStateUI::OnCreate() {
    const bool miles = B::GameSettings().EnumMeasurementSystem == MeasurementSystem::Mile;
    SetText(MeasurementUnits, miles ? MilesUnit : KilometresUnit);
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
            if (!IsInitialized) return;
            // Reports the texts as displayed, so the speed can lag behind the vehicle when
            // UpdateSpeedTime is above 0.
            record["hud"] = {{"speed", TextOf(CurrentSpeedText)}, {"gear", TextOf(CurrentGearText)}};
        },
        this);
}

// The health handlers capture this object, so one left subscribed could run on a destroyed HUD.
void CarStateUI::OnDestroy() { UnwatchParts(); }

// WheelImages has to be empty on entry: its entries are later paired by position with a list that
// starts empty on each call.
bool CarStateUI::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) return false;
    const CarController* car = Car();
    if (engine::SceneObject* turbo = TurboStateGO.Get()) turbo->SetActive(car != nullptr && car->Engine.EnableTurbo);
    if (engine::SceneObject* boost = BoostStateGO.Get()) boost->SetActive(car != nullptr && car->Engine.EnableBoost);

    if (engine::Image* wheelTemplate = WheelImageRef.Get()) {
        engine::SceneObject& templateObject = wheelTemplate->GetObject();
        // The template is active only while it is being cloned and is hidden again after the loop,
        // so just the clones remain on screen.
        templateObject.SetActive(true);
        engine::Transform* parent = templateObject.GetTransform().Parent();
        std::vector<Vector3> restPositions;
        float outermost = 0;
        for (std::size_t i = 0; i < vehicle->Wheels.size(); ++i) {
            Wheel* wheel = vehicle->Wheels[i].Get();
            if (wheel == nullptr) continue;
            engine::Image* icon = engine::InstantiateComponent(wheelTemplate, parent);
            if (icon == nullptr) continue;
            // The name uses the vehicle's wheel index, not the position in WheelImages. If wheel 1
            // is missing, the icons end in _0, _2 and _3 but sit at positions 0, 1 and 2.
            icon->GetObject().Name = WheelImageName(templateObject.Name, static_cast<int>(i));
            WheelImages.emplace_back(icon);
            // Pushed together with the icon, so that position k describes the same wheel in both
            // lists even when some wheels were skipped.
            restPositions.push_back(wheel->LocalPositionOnAwake);
            WatchPart(*wheel, *icon);
            outermost = std::max(outermost, glm::length(wheel->LocalPositionOnAwake));
        }
        templateObject.SetActive(false);
        // A top view scaled so the outermost wheel lies at the set distance; wheels all at the
        // vehicle's origin would divide by zero, so they stay on the centre.
        const float scale = outermost > 0.f ? MaxLocalDistanceBetweenWheels / outermost : 0.f;
        for (std::size_t k = 0; k < WheelImages.size(); ++k) {
            const Vector3& rest = restPositions[k];
            // The vehicle's z axis becomes up in the diagram. If the outermost wheel rests at
            // (0.8, 0, 1.5), its length is 1.7, so a distance of 20 gives a scale of about 11.8
            // and an icon at about (9.4, 17.6).
            WheelImages[k]->GetTransform().SetLocalPosition(Vector3(rest.x * scale, rest.z * scale, 0.f));
        }
    }

    DamageableObject* enginePart = car != nullptr ? car->EngineDamageableObject.Get() : nullptr;
    if (engine::Image* engineIcon = EngineImage.Get()) {
        // Shown again for a car that has the part: a previous car without one hid it.
        engineIcon->GetObject().SetActive(enginePart != nullptr);
        if (enginePart != nullptr) WatchPart(*enginePart, *engineIcon);
    }

    // Runs for every vehicle, so binding one that is not a car leaves no marks of an earlier dial.
    ClearDial();
    if (car != nullptr) BuildDial(*car);

    // OnUpdate returns before the lamps for a vehicle that is not a car, so a lamp left lit by the
    // previous one would stay lit without this reset.
    SetAlpha(HandbrakeIcon.Get(), 0.f);
    SetAlpha(ABSIcon.Get(), 0.f);
    SetAlpha(TCSIcon.Get(), 0.f);
    return true;
}

void CarStateUI::PlaceArc(engine::Image* arc, float fromRpm, float toRpm, float maxRpm) const {
    if (arc == nullptr) return;
    // Clamping keeps a band on the dial: with a cut-off of 1200 the medium band would start at
    // -300 rpm and starts at 0 instead.
    const float from = RpmAngle(std::clamp(fromRpm, 0.f, maxRpm), maxRpm);
    const float to = RpmAngle(std::clamp(toRpm, 0.f, maxRpm), maxRpm);
    // The fill starts at the bottom of the ring (180 degrees from up) and sweeps clockwise
    // when the angle falls with rpm.
    arc->Type = engine::ImageType::Filled;
    arc->Method = engine::FillMethod::Radial360;
    arc->FillOrigin = 0;
    arc->FillClockwise = to <= from;
    // With a sweep from 120 to -120 degrees and 8000 rpm at most, a band from 6700 to 8000 runs
    // from -81 to -120 degrees, so it fills 39 / 360 of the ring, about 0.108.
    arc->FillAmount = std::abs(from - to) / 360.f;
    arc->GetTransform().SetLocalRotation(math::AngleAxis(from - 180.f, LocalForward));
}

void CarStateUI::BuildDial(const CarController& car) {
    const float maxRpm = car.MaxRPM();
    const float redLine = car.Engine.CutOffRPM - HighRpmMargin;
    // The arcs are placed before the early return below, so a step of 0 still gives correct bands.
    // With a MaxRPM of 0 both ends fall on the start angle and the arcs are empty.
    PlaceArc(RedBandImage.Get(), redLine, maxRpm, maxRpm);
    PlaceArc(MediumBandImage.Get(), car.Engine.CutOffRPM - MediumRpmMargin, redLine, maxRpm);
    if (maxRpm <= 0.f || RpmNumberStep <= 0.f) return;
    // One mark: cloned from its template next to it, turned to the rpm's angle at the radius.
    const auto mark = [&](engine::Graphic* graphic, float rpm, float radius, bool turn) -> engine::SceneObject* {
        if (graphic == nullptr) return nullptr;
        engine::SceneObject& templateObject = graphic->GetObject();
        templateObject.SetActive(true);
        engine::SceneObject* clone = engine::Instantiate(&templateObject, templateObject.GetTransform().Parent());
        templateObject.SetActive(false);
        if (clone == nullptr) return nullptr;
        // Recorded at once because ClearDial destroys only what is in this list.
        DialMarks.emplace_back(clone);
        const float angle = RpmAngle(rpm, maxRpm);
        const float radians = angle * math::Deg2Rad;
        engine::Transform& transform = clone->GetTransform();
        // Angles count counter-clockwise from straight up, hence the negated sine: 0 degrees is
        // (0, radius) and 90 degrees is (-radius, 0).
        transform.SetLocalPosition(Vector3(-std::sin(radians) * radius, std::cos(radians) * radius, 0.f));
        // Ticks turn to point along the radius, while numbers stay upright.
        transform.SetLocalRotation(math::AngleAxis(turn ? angle : 0.f, LocalForward));
        return clone;
    };
    const auto tint = [&](engine::Graphic* graphic, float rpm) {
        // The edge itself counts as red here, unlike in RpmStateFor: with a cut-off of 7300 the
        // mark at 7000 is tinted.
        if (graphic != nullptr && rpm >= redLine) graphic->Color = HighRpmColor;
    };
    const float step = RpmNumberStep;
    // The small tolerance keeps the last mark when the division lands just under a whole number.
    // 8000 / 1000 gives 8, so nine numbers from 0 to 8; 7500 / 1000 gives 7, so eight.
    const int count = static_cast<int>(std::floor(maxRpm / step + 1e-3f));
    // All ticks first, then all numbers: neighbours drawn with the same texture share one
    // overlay command.
    for (int i = 0; i <= count; ++i) {
        const float rpm = static_cast<float>(i) * step;
        if (engine::SceneObject* tick = mark(MajorTickTemplate.Get(), rpm, TickRadius, true)) {
            tint(tick->GetComponent<engine::Image>(), rpm);
        }
        const float half = rpm + step * 0.5f;
        // The half step after the last number may lie off the dial: 8500 is skipped for a maximum
        // of 8000, while 7500 is drawn for a maximum of 7500.
        if (half > maxRpm + 1e-3f) continue;
        if (engine::SceneObject* tick = mark(MinorTickTemplate.Get(), half, TickRadius, true)) {
            tint(tick->GetComponent<engine::Image>(), half);
        }
    }
    for (int i = 0; i <= count; ++i) {
        const float rpm = static_cast<float>(i) * step;
        if (engine::SceneObject* object = mark(RpmNumberTemplate.Get(), rpm, NumberRadius, false)) {
            if (auto* number = object->GetComponent<engine::Text>()) {
                number->SetText(std::to_string(static_cast<int>(std::lround(rpm / 1000.f))));
                tint(number, rpm);
            }
        }
    }
}

void CarStateUI::ClearDial() {
    for (const auto& mark : DialMarks) {
        if (engine::SceneObject* object = mark.Get()) object->GetScene().Destroy(*object);
    }
    DialMarks.clear();
}

void CarStateUI::Uninitialize() {
    // Handlers go before the icons, so no health change can reach an icon that is being removed.
    UnwatchParts();
    for (const auto& icon : WheelImages) {
        if (engine::Image* image = icon.Get()) {
            engine::SceneObject& object = image->GetObject();
            object.GetScene().Destroy(object);
        }
    }
    WheelImages.clear();
    ClearDial();
    InitializePlayer::Uninitialize();
}

void CarStateUI::WatchPart(DamageableObject& part, engine::Image& image) {
    // One handler per part: a part listed twice keeps the icon it was given last.
    // (The stored reference guards against a destroyed part's address being reused.)
    if (auto previous = ActionsDict.find(&part); previous != ActionsDict.end() && previous->second.Part == &part) {
        part.OnChangeHealthAction.Unsubscribe(previous->second.OnChangeHealth);
        part.OnDeathAction.Unsubscribe(previous->second.OnDeath);
    }
    const engine::Ref<DamageableObject> partRef(&part);
    const engine::Ref<engine::Image> imageRef(&image);
    // The handler holds references instead of raw pointers, and OnChangeHealthPart returns early
    // when either the part or the icon is gone.
    auto handler = [this, partRef, imageRef] { OnChangeHealthPart(partRef.Get(), imageRef.Get()); };
    // Run once now, so the icon shows the part's present health without waiting for the first
    // change.
    handler();
    PartAction action;
    action.Part = &part;
    // The event's own value is ignored; the handler reads HealthPercent from the part, so both
    // events share one colour rule.
    action.OnChangeHealth = part.OnChangeHealthAction.Subscribe([handler](float) { handler(); }, this);
    // Kill announces the change before it zeroes the health; the death that follows it
    // gives the icon its dead colour.
    action.OnDeath = part.OnDeathAction.Subscribe(handler, this);
    ActionsDict[&part] = action;
}

void CarStateUI::UnwatchParts() {
    for (auto& [key, action] : ActionsDict) {
        // The map's key is never dereferenced, since its part may already be destroyed; the stored
        // reference tells whether there is still something to unsubscribe from.
        if (DamageableObject* part = action.Part.Get()) {
            part->OnChangeHealthAction.Unsubscribe(action.OnChangeHealth);
            part->OnDeathAction.Unsubscribe(action.OnDeath);
        }
    }
    ActionsDict.clear();
}

void CarStateUI::OnChangeHealthPart(const DamageableObject* part, engine::Image* image) const {
    if (part == nullptr || image == nullptr) return;
    const float health = part->HealthPercent;
    // Full and dead have colours of their own outside the blend. A health of 0.25 lies a quarter
    // of the way from LowHPPartColor to HightHPPartColor, and the blend never reaches
    // FullHPPartColor.
    if (health >= 1.f) image->Color = FullHPPartColor;
    else if (health <= 0.f) image->Color = DeadPartColor;
    else image->Color = Color::Lerp(LowHPPartColor, HightHPPartColor, health);
}

// ---- per frame

void CarStateUI::OnUpdate() {
    // The flag alone is not enough, because UpdateSpeed dereferences the vehicle without a check.
    if (!IsInitialized || Vehicle() == nullptr) return;
    UpdateSpeed();
    if (Car() == nullptr) return;
    UpdateGear();
    UpdateTachometr();
    UpdateColors();
    UpdateTurbo();
    UpdateBoost();
    UpdateDashboard();
}

void CarStateUI::UpdateSpeed() {
    // The refresh comes on the frame after the timer has run out. With 0.1 s and frames of 0.04 s
    // it goes 0.1, 0.06, 0.02, -0.02, then refreshes, so the text changes every 0.16 s.
    if (UpdateSpeedTimer <= 0.f) {
        SetText(CurrentSpeedText, SpeedText(Vehicle()->SpeedInHour()));
        UpdateSpeedTimer = UpdateSpeedTime;
    } else {
        UpdateSpeedTimer -= engine::Time::DeltaTime();
    }
}

void CarStateUI::UpdateGear() {
    const CarController& car = *Car();
    if (car.InChangeGear()) {
        // CurrentGear records what is displayed, so the text is written only when it changes. A
        // shift from 2 to 3 writes "N" once, then "3" when the change ends.
        if (CurrentGear != 0) {
            CurrentGear = 0;
            SetText(CurrentGearText, NeutralGear);
        }
    } else if (car.CurrentGear() != CurrentGear) {
        CurrentGear = car.CurrentGear();
        SetText(CurrentGearText, GearText(CurrentGear));
    }
}

void CarStateUI::UpdateTachometr() {
    const CarController& car = *Car();
    const float target = car.MaxRPM() > 0.f ? car.EngineRPM / car.MaxRPM() : 0.f;
    // Each frame closes a share of the remaining gap. At 60 frames a second the share is 0.25, so
    // a needle at 0 heading for 0.8 moves to 0.2, then 0.35.
    RPMPercent = math::Lerp(RPMPercent, target, engine::Time::DeltaTime() * RpmFollowSpeed);
    // Only the displayed share is clamped; the smoothed value keeps following the engine even
    // beyond MaxRPM.
    const float share = math::Clamp01(RPMPercent);
    if (engine::Transform* arrow = ArrowRotateTransform.Get()) {
        arrow->SetLocalRotation(
            math::AngleAxis(ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * share, LocalForward));
    }
    if (engine::Image* fill = FillTachometrImage.Get()) {
        fill->FillAmount = ZeroRpmFill + share * (MaxRpmFill - ZeroRpmFill);
    }
}

void CarStateUI::UpdateColors() {
    const CarController& car = *Car();
    const RpmState state = RpmStateFor(car.EngineRPM, car.Engine.CutOffRPM);
    if (state == CurrentRpmState) {
        // Within one band only a running fade needs work; once it ends, the colours are left alone
        // until the band changes.
        if (FadingRpmColor) AdvanceRpmColorFade();
        return;
    }
    CurrentRpmState = state;
    const Color& target = state == RpmState::High     ? HighRpmColor
                          : state == RpmState::Medium ? MediumRpmColor
                                                      : LowRpmColor;
    StartRpmColorFade(target);
}

void CarStateUI::UpdateTurbo() {
    const CarController& car = *Car();
    if (!car.Engine.EnableTurbo) return;
    if (engine::Transform* arrow = TurboArrowTransform.Get()) {
        // With the default angles, a pressure of 0.5 turns the arrow to -45 degrees, and anything
        // above 1 stays at -90.
        const float pressure = math::Clamp01(car.CurrentTurbo);
        arrow->SetLocalRotation(
            math::AngleAxis(ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * pressure, LocalForward));
    }
}

void CarStateUI::UpdateBoost() {
    const CarController& car = *Car();
    if (!car.Engine.EnableBoost) return;
    if (engine::Image* fill = BoostFillImage.Get()) {
        // An engine without a reserve capacity shows an empty bar rather than dividing by zero.
        const float capacity = car.Engine.BoostAmount;
        const float reserve = capacity > 0.f ? math::Clamp01(car.BoostAmount / capacity) : 0.f;
        fill->FillAmount = ZeroBoostFillAmount + reserve * (MaxBoostFillAmount - ZeroBoostFillAmount);
    }
}

void CarStateUI::UpdateDashboard() {
    const CarController& car = *Car();
    const float step = engine::Time::DeltaTime() * IconFadeSpeed;
    const auto lamp = [step](engine::Image* icon, bool on) {
        if (icon == nullptr) return;
        // A lamp lights fully at once but fades out over about 0.1 s, so a brief activation such
        // as an ABS pulse stays visible.
        SetAlpha(icon, on ? 1.f : math::MoveTowards(icon->Color.a, 0.f, step));
    };
    lamp(HandbrakeIcon.Get(), car.InHandBrake());
    lamp(ABSIcon.Get(), car.ABSIsActive);
    // Traction control is cutting torque.
    lamp(TCSIcon.Get(), car.Steer.TCS > 0.f && car.TCSMultiplayer < 1.f);
}

// ---- colour fade

void CarStateUI::ApplyRpmColor(const Color& color) {
    if (engine::Text* text = CurrentGearText.Get()) text->Color = color;
    if (engine::Image* ring = GearCircleImage.Get()) ring->Color = color;
    if (engine::Image* arrow = ArrowImage.Get()) arrow->Color = color;
}

void CarStateUI::StartRpmColorFade(const Color& targetColor) {
    // Starting from the colour on screen lets a band change in mid-fade continue without a jump.
    // Without a gear text both ends are the target, so the other elements switch at once.
    RpmFadeFrom = CurrentGearText ? CurrentGearText->Color : targetColor;
    RpmFadeTo = targetColor;
    RpmFadeProgress = 0.f;
    FadingRpmColor = true;
    AdvanceRpmColorFade();
}

void CarStateUI::AdvanceRpmColorFade() {
    // A speed that is not positive would never finish: the colour then switches at once.
    if (ChangeColorSpeed > 0.f && RpmFadeProgress < 1.f) {
        RpmFadeProgress += engine::Time::DeltaTime() * ChangeColorSpeed;
        ApplyRpmColor(Color::Lerp(RpmFadeFrom, RpmFadeTo, RpmFadeProgress));
        return;
    }
    // Reached on the call after the progress has got to 1, or directly when the speed is not
    // positive. Writing the target itself ends the fade on the exact colour, whatever the frame
    // times added up to.
    ApplyRpmColor(RpmFadeTo);
    FadingRpmColor = false;
}

} // namespace game
