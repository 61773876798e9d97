#include "game/ads/AdsTimer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace game {
namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace

void AdsTimer::OnUpdate() {
    if (Timer < AdsTime) Timer += engine::Time::DeltaTime();
    if (Timer > AdsTime - LoadingHintSeconds) Show(AdsLoadingText, true);
    if (Timer >= AdsTime) {
        Show(AdsLoadingText, false);
        Show(AdsTimePanel, true);
        Timer = 0;
        engine::Log::Info("AdsTime");
    }
}

void AdsTimer::ResetAds() {
    Show(AdsTimePanel, false);
    Show(AdsLoadingText, false);
    engine::Time::SetTimeScale(1);
    Timer = 0;
}

void AdsTimer::ReturnToHome() { engine::Runtime::Get().LoadScene(HomeSceneIndex); }

} // namespace game
