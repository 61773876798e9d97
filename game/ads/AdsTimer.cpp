/*
 * Runs the ad-break countdown each frame and provides the two actions that end a break.
 */
#include "game/ads/AdsTimer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/core/OtherExtentions.h"

namespace game {
void AdsTimer::OnUpdate() {
    if (Timer < AdsTime) Timer += engine::Time::DeltaTime();
    // With AdsTime at 120 the hint is on once Timer passes 118. On the frame that reaches 120 it
    // is switched on here and off again below, so the panel opens without it.
    if (Timer > AdsTime - LoadingHintSeconds) OtherExtentions::SetActive(AdsLoadingText, true);
    if (Timer >= AdsTime) {
        OtherExtentions::SetActive(AdsLoadingText, false);
        OtherExtentions::SetActive(AdsTimePanel, true);
        Timer = 0;
        engine::Log::Info("AdsTime");
    }
}

void AdsTimer::ResetAds() {
    OtherExtentions::SetActive(AdsTimePanel, false);
    OtherExtentions::SetActive(AdsLoadingText, false);
    engine::Time::SetTimeScale(1);
    Timer = 0;
}

void AdsTimer::ReturnToHome() { engine::Runtime::Get().LoadScene(HomeSceneIndex); }

} // namespace game
