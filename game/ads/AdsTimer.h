#pragma once
// Paces ad breaks by play time: it counts scaled frame time (so a paused game does not
// count), shows a loading hint LoadingHintSeconds before the break, then opens the ad-break
// panel, logs "AdsTime" and starts counting again. The panel's buttons resume the game
// (ResetAds) or go home (ReturnToHome, build index 0); what pauses the game while the panel
// is open is the panel's own business (PauseWhileActive).
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/LoadCheck.h"

namespace game {

class AdsTimer : public engine::Component {
public:
    static constexpr float LoadingHintSeconds = 2; // s before the break the hint shows
    static constexpr int HomeSceneIndex = 0;       // build index of the home scene

    engine::Ref<engine::SceneObject> AdsTimePanel;   // the ad-break panel
    engine::Ref<engine::SceneObject> AdsLoadingText; // the hint shown shortly before the break
    float Timer = 0;     // s of play since the last break, scaled game time
    float AdsTime = 120; // s between breaks

    void OnUpdate() override;
    // The resume button: hides the panel and the hint, sets the time scale to 1, counts from 0.
    void ResetAds();
    // The home button: loads the home scene.
    void ReturnToHome();

    // An interval of 0 or less would open the panel every frame: one error line and 120 s.
    void CheckLoaded(engine::LoadCheck& check) { check.Positive("AdsTime", AdsTime, 120.f); }

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("AdsTimePanel", &AdsTimer::AdsTimePanel);
        type.Field("AdsLoadingText", &AdsTimer::AdsLoadingText);
        type.Field("AdsTime", &AdsTimer::AdsTime);
        type.Method("ResetAds", &AdsTimer::ResetAds);
        type.Method("ReturnToHome", &AdsTimer::ReturnToHome);
    }
};

} // namespace game
