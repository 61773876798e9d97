#pragma once
// A stand-in ads network for desktops, tests and headless runs. It serves test ads only and
// draws them as clearly labelled placeholders over everything: a banner strip at the top of
// the screen, and for full-screen ads a panel with a countdown, after which a close button
// appears. Loads fill or fail as its SimulatedAdsConfig says ("SimulatedAds" in the content,
// or Configure), after its delays in real time. Results are made on the network's own
// thread and handed to the main thread through a MainThreadExecutor, as a real network's
// would be; the executor runs at the start of every frame (BeginFrame), also while the game
// is paused.
//
// The placeholders are UI objects under one root, "Test Ads": a canvas above every other,
// kept across scene loads. The full-screen panel takes every pointer while it is up.
// Limitations: one banner is drawn at a time (the newest loaded one); clicks on ads do
// nothing; the inspector lists the recent requests and nothing else.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdsService.h"
#include "engine/ads/SimulatedAdsConfig.h"
#include "engine/core/SceneService.h"

namespace engine {

class Scene;
class SceneObject;

class SimulatedAdsService : public SceneService, public AdsService {
public:
    static constexpr int CanvasSortOrder = 30000; // above every game canvas
    static constexpr std::size_t RequestHistory = 64; // requests kept for the inspector and tests

    enum class Outcome { Pending, Filled, NoFill };
    struct RequestRecord {
        std::string Kind; // "banner", "interstitial", "rewarded", "rewarded interstitial"
        std::string UnitId;
        std::vector<std::string> Keywords;
        Outcome Result = Outcome::Pending;
    };

    explicit SimulatedAdsService(Scene& scene);
    ~SimulatedAdsService() override;
    SimulatedAdsService(const SimulatedAdsService&) = delete;
    SimulatedAdsService& operator=(const SimulatedAdsService&) = delete;

    // Replaces the behaviour for requests made from now on.
    void Configure(const SimulatedAdsConfig& config);
    const SimulatedAdsConfig& Config() const;

    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    const RequestConfiguration& GetRequestConfiguration() const override;
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void RunOnMainThread(std::function<void()> action) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size, AdPosition position) override;
    void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                            LoadCallback<InterstitialAd> onLoaded) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) override;
    void LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    LoadCallback<RewardedInterstitialAd> onLoaded) override;
    void OpenAdInspector(std::function<void(const LoadAdError* error)> onClosed) override;

    // Runs the due results and events, then brings the placeholders up to date.
    void BeginFrame(Scene&) override;

    // ---- what it did, for tests and the inspector
    // The newest requests, oldest first.
    const std::vector<RequestRecord>& Requests() const;
    bool IsInitialized() const;
    // The banner drawn now, or null.
    const BannerView* ShownBanner() const;
    // The full-screen ad drawn now, or null.
    const FullScreenAd* ShownFullScreenAd() const;
    bool IsInspectorOpen() const;
    // Seconds of real time until the full-screen ad can be closed; 0 when it can (or none is up).
    float CloseCountdown() const;
    // What the placeholder's close button does: closes the full-screen ad (granting a
    // rewarded ad's reward) or the inspector once allowed; false when nothing closed.
    bool Close();
    // Results and events waiting for the main thread.
    std::size_t PendingDeliveries() const;
    // The placeholders' root, once something was drawn.
    SceneObject* PlaceholderRoot() const;

    struct Core;

private:
    std::shared_ptr<Core> _Core;
};

} // namespace engine
