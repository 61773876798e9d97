/*
 * Simulates an ads network around one Core object, owned by the service and held weakly by
 * banners, ads and queued results. A load request is recorded, its outcome is decided at once, and
 * the result waits with a due time until BeginFrame runs it on the main thread. Results and user
 * actions change Core's state and raise ViewVersion; UpdateView runs after the due results,
 * compares it with DrawnVersion and redraws the placeholders. Ads and the inspector share one
 * full-screen slot, which Close empties once the countdown allows.
 */
#include "engine/ads/SimulatedAdsService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/ads/AdsTypes.h"
#include "engine/ads/MainThreadExecutor.h"
#include "engine/ads/WorkerThreadInternal.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/SceneSerializer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

namespace engine {
namespace {

// The placeholders: a yellow strip of the banner's size at the top centre, and a dark
// full-screen panel with a yellow frame, the "TEST AD" badge, what is shown, a countdown and
// (once it ran out) a close button at the top right.
constexpr const char* PlaceholderLayout = R"({"type": "Scene", "objects": [
 {"name": "Test Ads", "components": [{"type": "RectTransform"},
   {"type": "Canvas", "ReferenceResolution": [1280, 720], "MatchWidthOrHeight": 0.5, "SortOrder": 30000}],
  "children": [
   {"name": "Banner", "active": false, "components": [
     {"type": "RectTransform", "AnchorMin": [0.5, 1], "AnchorMax": [0.5, 1], "Pivot": [0.5, 1], "AnchoredPosition": [0, 0], "SizeDelta": [320, 50]},
     {"type": "Image", "Color": [1, 0.82, 0.1, 0.96]}],
    "children": [{"name": "Label", "components": [
     {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [-8, -4]},
     {"type": "Text", "FontSize": 13, "Horizontal": "Center", "Vertical": "Middle", "Color": [0.1, 0.08, 0.02, 1], "RaycastTarget": false}]}]},
   {"name": "Full Screen", "active": false, "components": [
     {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
     {"type": "Image", "Color": [0.06, 0.07, 0.1, 0.97]}],
    "children": [
     {"name": "Frame", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [-120, -120]},
       {"type": "Image", "Color": [1, 0.82, 0.1, 1], "RaycastTarget": false}],
      "children": [{"name": "Inside", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [-12, -12]},
       {"type": "Image", "Color": [0.12, 0.13, 0.18, 1], "RaycastTarget": false}]}]},
     {"name": "Badge", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 1], "AnchorMax": [1, 1], "Pivot": [0.5, 1], "AnchoredPosition": [0, -110], "SizeDelta": [0, 90]},
       {"type": "Text", "Text": "TEST AD", "FontSize": 72, "Horizontal": "Center", "Vertical": "Middle", "Color": [1, 0.82, 0.1, 1], "RaycastTarget": false}]},
     {"name": "Kind", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0.5], "AnchorMax": [1, 0.5], "AnchoredPosition": [0, -20], "SizeDelta": [-240, 260]},
       {"type": "Text", "FontSize": 26, "Horizontal": "Center", "Vertical": "Middle", "Color": [0.92, 0.93, 0.96, 1], "RaycastTarget": false}]},
     {"name": "Countdown", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 0], "Pivot": [0.5, 0], "AnchoredPosition": [0, 90], "SizeDelta": [0, 40]},
       {"type": "Text", "FontSize": 24, "Horizontal": "Center", "Vertical": "Middle", "Color": [0.75, 0.77, 0.82, 1], "RaycastTarget": false}]},
     {"name": "Close", "active": false, "components": [
       {"type": "RectTransform", "AnchorMin": [1, 1], "AnchorMax": [1, 1], "Pivot": [1, 1], "AnchoredPosition": [-80, -80], "SizeDelta": [170, 56]},
       {"type": "Image", "Color": [1, 0.82, 0.1, 1]},
       {"type": "Button"}],
      "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
       {"type": "Text", "Text": "Close  X", "FontSize": 26, "Horizontal": "Center", "Vertical": "Middle", "Color": [0.1, 0.08, 0.02, 1], "RaycastTarget": false}]}]}]}]}]})";

// Searches the direct children only and returns the first match, or null when there is none. The
// names EnsureView passes must match those in PlaceholderLayout.
SceneObject* Child(SceneObject& parent, std::string_view name) {
    for (Transform* child : parent.GetTransform().Children()) {
        if (child->GetObject().Name == name) return &child->GetObject();
    }
    return nullptr;
}

LoadAdError NoFill() { return {LoadAdError::NoFill, "No fill (simulated)"}; }

// Declared early because Core keeps weak pointers to banners, while the class itself needs Core
// complete.
class SimulatedBanner;

} // namespace

// Must be owned by a shared_ptr, since LoadFullScreen and EnsureView take weak_from_this for
// callbacks that may run after the service is gone. Those lock it first and do nothing when it has
// expired.
struct SimulatedAdsService::Core : std::enable_shared_from_this<SimulatedAdsService::Core> {
    explicit Core(Scene& scene) : TheScene(scene) {}

    Scene& TheScene;
    SimulatedAdsConfig Settings;
    RequestConfiguration RequestConfig;
    MainThreadExecutor Executor;
    std::vector<RequestRecord> History;
    std::uint64_t FirstRecordId = 0; // id of History.front()
    std::uint64_t Loads = 0;         // loads decided so far, for the evenly spread failures
    bool Initialized = false;
    std::vector<std::weak_ptr<SimulatedBanner>> Banners;
    std::uint64_t BannerLoads = 0;   // orders loaded banners, newest drawn

    // The full-screen ad or inspector that is up.
    std::shared_ptr<FullScreenAd> Showing;
    std::string ShowingText;
    double ShownAt = 0;
    std::function<void()> OnWatched; // grants a rewarded ad's reward
    std::function<void()> OnClosed;  // raises the ad's closed event
    bool InspectorOpen = false;
    std::function<void(const LoadAdError*)> OnInspectorClosed;

    // The placeholders.
    Ref<SceneObject> Root, BannerObject, FullScreenObject, CloseObject;
    Ref<Text> BannerLabel, KindLabel, CountdownLabel;
    std::uint64_t ViewVersion = 1, DrawnVersion = 0;
    // The seconds on the label; -1 is no possible countdown and so forces the next update to write
    // it.
    int DrawnCountdown = -1;

    // Declared last, so it is joined first: its jobs post into the executor.
    WorkerThread Network;

    static double Now() { return Time::RealTimeSinceStartup(); }
    // CanShowAd and OpenAdInspector both test this, so an ad and the inspector are not up
    // together.
    bool FullScreenUp() const { return Showing != nullptr || InspectorOpen; }
    void ViewChanged() { ++ViewVersion; }

    // Runs `result` on the main thread `delaySeconds` from now, handed over from the
    // network's thread when the settings say so.
    void Deliver(std::function<void()> result, double delaySeconds) {
        // Taken before the hand-over, so the time a job waits for the network thread isn't added
        // to the delay: a request at 10 s with a 0.5 s delay is due at 10.5 s on either path.
        const double due = Now() + delaySeconds;
        if (!Settings.CompleteOffMainThread) {
            Executor.Post(std::move(result), due);
            return;
        }
        // The raw this pointer relies on Network being joined before Executor is destroyed. The
        // job only forwards; the result itself runs from the executor.
        Network.Run([this, due, result = std::move(result)]() mutable { Executor.Post(std::move(result), due); });
    }
    // Raises an event on the main thread at the start of the next frame.
    void Post(std::function<void()> event) { Executor.Post(std::move(event)); }

    // Ids keep counting while the history is trimmed, so a result still finds its record after the
    // list has shifted. The 65th request grows the list to 65, the oldest is erased, FirstRecordId
    // becomes 1 and the returned id is 1 + 64 - 1 = 64.
    std::uint64_t Record(std::string kind, const std::string& unitId, const AdRequest& request) {
        History.push_back({std::move(kind), unitId, request.Keywords, Outcome::Pending});
        if (History.size() > RequestHistory) {
            History.erase(History.begin());
            ++FirstRecordId;
        }
        return FirstRecordId + History.size() - 1;
    }
    void Finish(std::uint64_t id, bool filled) {
        // Newer requests may have pushed the record out while the load was pending. Testing the
        // lower bound first keeps the unsigned subtraction from wrapping.
        if (id < FirstRecordId || id - FirstRecordId >= History.size()) return;
        RequestRecord& record = History[id - FirstRecordId];
        record.Result = filled ? Outcome::Filled : Outcome::NoFill;
        Log::Info("[SimulatedAds] " + record.Kind + " '" + record.UnitId + "' " +
                  (filled ? "loaded" : "failed to load: " + NoFill().Message));
        ViewChanged();
    }
    // Whether the next load fills: not for a listed unit, and FailShare of all loads fail,
    // spread evenly.
    bool Fills(const std::string& unitId) {
        const double n = static_cast<double>(Loads++);
        const double share = Settings.FailShare;
        // A load fails when the running total n * share reaches another whole number. With 0.5 the
        // floors for n = 0 to 4 are 0, 0, 1, 1, 2, so loads 2 and 4 fail. A listed unit's load
        // uses up a turn as well.
        const bool spreadFailure = std::floor((n + 1) * share) > std::floor(n * share);
        const auto& listed = Settings.FailUnitIds;
        return !spreadFailure && std::find(listed.begin(), listed.end(), unitId) == listed.end();
    }

    // Ad is the interface the caller asked for, Made the class built for it. The outcome is fixed
    // at the request, but the ad object is made on delivery, so its expiry counts from then. The
    // kind is captured as a bare pointer and must outlive the load, as the string literals passed
    // in do.
    template <class Ad, class Made>
    void LoadFullScreen(const char* kind, const std::string& unitId, const AdRequest& request,
                        AdsService::LoadCallback<Ad> onLoaded) {
        const std::uint64_t id = Record(kind, unitId, request);
        const bool fills = Fills(unitId);
        std::weak_ptr<Core> weak = weak_from_this();
        Deliver(
            [weak, id, fills, unitId, kind, onLoaded = std::move(onLoaded)] {
                const std::shared_ptr<Core> core = weak.lock();
                if (!core) return;
                core->Finish(id, fills);
                if (!onLoaded) return;
                if (fills) {
                    onLoaded(std::make_shared<Made>(weak, unitId, kind, Now()), nullptr);
                } else {
                    // The error lives on the stack, so the pointer is good only during the
                    // callback.
                    const LoadAdError error = NoFill();
                    onLoaded(nullptr, &error);
                }
            },
            Settings.LoadSeconds);
    }

    // The slot takes a shared pointer, so the ad stays alive while it is up even if the caller
    // drops its own. The slot must be free, which ShowAd checks through CanShowAd; whatever is in
    // it gets replaced.
    void OpenFullScreen(std::shared_ptr<FullScreenAd> ad, std::string text, std::function<void()> onWatched,
                        std::function<void()> onClosed) {
        Showing = std::move(ad);
        ShowingText = std::move(text);
        ShownAt = Now();
        OnWatched = std::move(onWatched);
        OnClosed = std::move(onClosed);
        ViewChanged();
    }
    float CloseCountdown() const {
        if (!Showing) return 0.f;
        const double left = Settings.CloseAfterSeconds - (Now() - ShownAt);
        // A remainder within the tolerance counts as over. Shown at 10 s with 5 s to wait, the
        // countdown is 2 at 13 s and 0 from 15 s on.
        return left > Time::DueTolerance ? static_cast<float>(left) : 0.f;
    }
    // The reward and closed events are posted rather than called, so they run from the executor
    // when the slot is already free and a handler can show the next ad. The reward is posted ahead
    // of the closed event.
    bool Close() {
        if (Showing) {
            if (CloseCountdown() > 0.f) return false;
            if (OnWatched) Post(std::move(OnWatched));
            if (OnClosed) Post(std::move(OnClosed));
            // A moved-from std::function has an unspecified value, so both are cleared explicitly.
            OnWatched = nullptr;
            OnClosed = nullptr;
            Showing.reset();
            ViewChanged();
            return true;
        }
        // The inspector has no countdown and closes on the first call; null tells its callback
        // that there was no error.
        if (!InspectorOpen) return false;
        InspectorOpen = false;
        if (auto closed = std::move(OnInspectorClosed)) Post([closed] { closed(nullptr); });
        OnInspectorClosed = nullptr;
        ViewChanged();
        return true;
    }

    const BannerView* ShownBanner() const;
    std::string InspectorText() const;
    void EnsureView();
    void UpdateView();
};

namespace {

// Owned by the caller, while Core keeps only a weak pointer for finding the newest loaded one. It
// must live in a shared_ptr, as CreateBannerView makes it, because LoadAd uses weak_from_this.
class SimulatedBanner final : public BannerView, public std::enable_shared_from_this<SimulatedBanner> {
public:
    using Core = SimulatedAdsService::Core;
    SimulatedBanner(std::weak_ptr<Core> core, std::string unitId, AdSize size, AdPosition position)
        : _Core(std::move(core)), _UnitId(std::move(unitId)), _Size(size), _Position(position) {}

    const std::string& UnitId() const override { return _UnitId; }
    AdSize Size() const override { return _Size; }
    AdPosition Position() const override { return _Position; }
    bool IsLoaded() const override { return _Loaded && !IsDestroyed(); }
    bool IsDestroyed() const override { return _Destroyed || _Core.expired(); }
    std::uint64_t LoadOrder() const { return _LoadOrder; }

    // May be called again to refresh. Success gives the banner a new, highest load order; a
    // failure leaves _Loaded as it was, so an ad already there stays. After Destroy or without a
    // service the call does nothing and raises no event.
    void LoadAd(const AdRequest& request) override {
        const std::shared_ptr<Core> core = _Core.lock();
        if (!core || _Destroyed) return;
        const std::uint64_t id = core->Record("banner", _UnitId, request);
        const bool fills = core->Fills(_UnitId);
        std::weak_ptr<SimulatedBanner> self = weak_from_this();
        std::weak_ptr<Core> weak = core;
        core->Deliver(
            [self, weak, id, fills] {
                const std::shared_ptr<Core> core = weak.lock();
                if (!core) return;
                core->Finish(id, fills);
                const std::shared_ptr<SimulatedBanner> banner = self.lock();
                // Checked again on delivery, as the banner may have been dropped or destroyed
                // while the load was pending.
                if (!banner || banner->_Destroyed) return;
                if (fills) {
                    banner->_Loaded = true;
                    banner->_LoadOrder = ++core->BannerLoads;
                    SafeInvoke(banner->OnBannerAdLoaded);
                } else {
                    SafeInvoke(banner->OnBannerAdLoadFailed, NoFill());
                }
            },
            core->Settings.LoadSeconds);
    }
    void Destroy() override {
        if (_Destroyed) return;
        _Destroyed = true;
        _Loaded = false;
        // The view version must move here, or UpdateView would leave the strip of a destroyed
        // banner on screen.
        if (const std::shared_ptr<Core> core = _Core.lock()) core->ViewChanged();
    }

private:
    std::weak_ptr<Core> _Core;
    std::string _UnitId;
    AdSize _Size;
    AdPosition _Position;
    bool _Loaded = false;
    bool _Destroyed = false;
    std::uint64_t _LoadOrder = 0;
};

// What the three kinds of full-screen ad share: showable once, before it expires, while no
// other full-screen view is up.
template <class Base>
class SimulatedFullScreenAd : public Base, public std::enable_shared_from_this<SimulatedFullScreenAd<Base>> {
public:
    using Core = SimulatedAdsService::Core;
    SimulatedFullScreenAd(std::weak_ptr<Core> core, std::string unitId, std::string kind, double loadedAt)
        : _Core(std::move(core)), _UnitId(std::move(unitId)), _Kind(std::move(kind)), _LoadedAt(loadedAt) {}

    const std::string& UnitId() const override { return _UnitId; }
    bool CanShowAd() const override {
        const std::shared_ptr<Core> core = _Core.lock();
        // False while any full-screen view is up, this ad's own included. The expiry is read from
        // the settings at each call: loaded at 100 s with 3600 s, the ad can be shown until just
        // before 3700 s.
        return core && !_Destroyed && !_Shown && !core->FullScreenUp() &&
               Core::Now() < _LoadedAt + core->Settings.ExpireSeconds;
    }
    // Only bars later showing; if the ad is up, Core still holds it and the panel stays until
    // Close.
    void Destroy() override { _Destroyed = true; }
    bool IsDestroyed() const override { return _Destroyed || _Core.expired(); }

protected:
    // Shows the placeholder; `reward` (may be empty) is granted when it is closed after the countdown.
    void ShowAd(std::function<void(const AdReward&)> reward) {
        const std::shared_ptr<Core> core = _Core.lock();
        if (!core) return;
        std::weak_ptr<SimulatedFullScreenAd> self = this->weak_from_this();
        // _Shown is still false here, so an ad refused because another view was up can be tried
        // again later.
        if (!CanShowAd()) {
            core->Post([self] {
                if (auto ad = self.lock()) SafeInvoke(ad->OnAdFullScreenContentFailed, LoadAdError{0, "The ad cannot be shown"});
            });
            return;
        }
        _Shown = true;
        std::function<void()> onWatched;
        if (reward) {
            // Type and amount are copied at show time, so a Configure while the ad is up doesn't
            // change what it grants.
            const AdReward granted{core->Settings.RewardType, core->Settings.RewardAmount};
            onWatched = [reward = std::move(reward), granted] { reward(granted); };
        }
        core->OpenFullScreen(this->shared_from_this(), _Kind + "\nunit: " + _UnitId, std::move(onWatched), [self] {
            if (auto ad = self.lock()) SafeInvoke(ad->OnAdFullScreenContentClosed);
        });
        core->Post([self] {
            if (auto ad = self.lock()) SafeInvoke(ad->OnAdFullScreenContentOpened);
        });
        Log::Info("[SimulatedAds] " + _Kind + " '" + _UnitId + "' shown");
    }

private:
    std::weak_ptr<Core> _Core;
    std::string _UnitId;
    std::string _Kind;
    double _LoadedAt = 0;
    bool _Shown = false;
    bool _Destroyed = false;
};

class SimulatedInterstitialAd final : public SimulatedFullScreenAd<InterstitialAd> {
public:
    using SimulatedFullScreenAd::SimulatedFullScreenAd;
    // With no reward callback OnWatched stays empty, and Close posts at most the closed event.
    void Show() override { ShowAd(nullptr); }
};

class SimulatedRewardedAd final : public SimulatedFullScreenAd<RewardedAd> {
public:
    using SimulatedFullScreenAd::SimulatedFullScreenAd;
    void Show(RewardCallback onReward) override { ShowAd(std::move(onReward)); }
};

class SimulatedRewardedInterstitialAd final : public SimulatedFullScreenAd<RewardedInterstitialAd> {
public:
    using SimulatedFullScreenAd::SimulatedFullScreenAd;
    void Show(RewardCallback onReward) override { ShowAd(std::move(onReward)); }
};

const char* OutcomeText(SimulatedAdsService::Outcome outcome) {
    switch (outcome) {
    case SimulatedAdsService::Outcome::Filled: return "filled";
    case SimulatedAdsService::Outcome::NoFill: return "no fill";
    case SimulatedAdsService::Outcome::Pending: break;
    }
    return "loading";
}

} // namespace

// Picks the highest load order among live, loaded banners; when that one is destroyed, the next
// newest takes its place. The pointer is borrowed and valid only while the banner's owner keeps
// it.
const BannerView* SimulatedAdsService::Core::ShownBanner() const {
    const SimulatedBanner* newest = nullptr;
    for (const auto& weak : Banners) {
        const std::shared_ptr<SimulatedBanner> banner = weak.lock();
        if (banner && banner->IsLoaded() && (newest == nullptr || banner->LoadOrder() > newest->LoadOrder())) {
            newest = banner.get();
        }
    }
    return newest;
}

std::string SimulatedAdsService::Core::InspectorText() const {
    std::string text = "Ad inspector (test ads)\n";
    // The count is at most the history size, so the unsigned start index can't wrap. With 10
    // records the loop covers 4 to 9; with none only the heading is left.
    const std::size_t shown = std::min<std::size_t>(History.size(), 6);
    for (std::size_t i = History.size() - shown; i < History.size(); ++i) {
        text += "\n" + History[i].Kind + " " + History[i].UnitId + ": " + OutcomeText(History[i].Result);
    }
    return text;
}

// Root is set only after the layout has loaded, so a failed load leaves it empty and the next
// UpdateView with something to draw tries again.
void SimulatedAdsService::Core::EnsureView() {
    if (Root) return;
    RegisterUiTypes();
    LoadContext context("simulated ads placeholders");
    if (!SceneSerializer::LoadSceneJson(TheScene, Json::parse(PlaceholderLayout), context) || context.Roots.empty()) return;
    SceneObject& root = *context.Roots.front();
    root.MarkSurvivesLoad();
    Root = &root;
    BannerObject = Child(root, "Banner");
    FullScreenObject = Child(root, "Full Screen");
    if (!BannerObject || !FullScreenObject) return;
    BannerLabel = Child(*BannerObject, "Label")->GetComponent<Text>();
    KindLabel = Child(*FullScreenObject, "Kind")->GetComponent<Text>();
    CountdownLabel = Child(*FullScreenObject, "Countdown")->GetComponent<Text>();
    CloseObject = Child(*FullScreenObject, "Close");
    std::weak_ptr<Core> weak = weak_from_this();
    // The handler holds Core weakly, so the button neither keeps it alive nor reaches it once it
    // is gone.
    CloseObject->GetComponent<Button>()->OnClick.Subscribe([weak] {
        if (const std::shared_ptr<Core> core = weak.lock()) core->Close();
    });
    // ViewVersion starts at 1 and only grows, so 0 makes the update that follows draw the new
    // objects in full.
    DrawnVersion = 0;
}

void SimulatedAdsService::Core::UpdateView() {
    const BannerView* banner = ShownBanner();
    // Nothing is made until there is something to draw.
    if (!Root && banner == nullptr && !FullScreenUp()) return;
    EnsureView();
    if (!BannerObject || !FullScreenObject || !CloseObject) return;
    // Texts and visibility are rewritten only after a ViewChanged. The drawn countdown is reset as
    // well, since a new view may start at the very number last drawn for the old one.
    if (DrawnVersion != ViewVersion) {
        DrawnVersion = ViewVersion;
        BannerObject->SetActive(banner != nullptr);
        if (banner != nullptr && BannerLabel) BannerLabel->SetText("TEST AD  -  banner\n" + banner->UnitId());
        FullScreenObject->SetActive(FullScreenUp());
        if (KindLabel) KindLabel->SetText(InspectorOpen ? InspectorText() : ShowingText);
        DrawnCountdown = -1;
    }
    if (!FullScreenUp()) return;
    // Rounded up, so that 4.2 s reads 5 and 0.3 s still reads 1; the close button thus appears
    // only when Close would succeed. For the inspector the countdown is 0, which brings its button
    // up at once.
    const int seconds = static_cast<int>(std::ceil(CloseCountdown()));
    if (seconds == DrawnCountdown) return;
    DrawnCountdown = seconds;
    if (CountdownLabel) CountdownLabel->SetText(seconds > 0 ? "Close in " + std::to_string(seconds) : "");
    CloseObject->SetActive(seconds <= 0);
}

// ---- the service

SimulatedAdsService::SimulatedAdsService(Scene& scene) : _Core(std::make_shared<Core>(scene)) {
    RegisterAdsTypes();
    if (const SimulatedAdsConfig* settings = SimulatedAdsConfig::Find()) Configure(*settings);
}

SimulatedAdsService::~SimulatedAdsService() = default;

// Copied field by field, so a new setting has to be added here too. Loads already requested keep
// their outcome and due time, while CloseAfterSeconds and ExpireSeconds are read when needed and
// so also apply to ads already loaded or up.
void SimulatedAdsService::Configure(const SimulatedAdsConfig& config) {
    SimulatedAdsConfig& settings = _Core->Settings;
    settings.InitializeSeconds = config.InitializeSeconds;
    settings.LoadSeconds = config.LoadSeconds;
    settings.FailShare = config.FailShare;
    settings.FailUnitIds = config.FailUnitIds;
    settings.CloseAfterSeconds = config.CloseAfterSeconds;
    settings.ExpireSeconds = config.ExpireSeconds;
    settings.CompleteOffMainThread = config.CompleteOffMainThread;
    settings.RewardType = config.RewardType;
    settings.RewardAmount = config.RewardAmount;
}

const SimulatedAdsConfig& SimulatedAdsService::Config() const { return _Core->Settings; }

void SimulatedAdsService::SetRequestConfiguration(const RequestConfiguration& configuration) {
    _Core->RequestConfig = configuration;
}

const RequestConfiguration& SimulatedAdsService::GetRequestConfiguration() const { return _Core->RequestConfig; }

// Reports success after the delay, again for each call. The load methods don't check Initialized,
// so a load requested earlier is served as well.
void SimulatedAdsService::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::weak_ptr<Core> weak = _Core;
    _Core->Deliver(
        [weak, onComplete = std::move(onComplete)] {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core) return;
            core->Initialized = true;
            if (onComplete) onComplete({true, "simulated network: test ads only"});
        },
        _Core->Settings.InitializeSeconds);
}

void SimulatedAdsService::RunOnMainThread(std::function<void()> action) { _Core->Executor.Post(std::move(action)); }

std::shared_ptr<BannerView> SimulatedAdsService::CreateBannerView(const std::string& unitId, AdSize size,
                                                                  AdPosition position) {
    auto banner = std::make_shared<SimulatedBanner>(_Core, unitId, size, position);
    // Banners dropped by their owners are swept out here, so the list doesn't grow with every
    // banner ever made.
    std::erase_if(_Core->Banners, [](const auto& weak) { return weak.expired(); });
    _Core->Banners.push_back(banner);
    return banner;
}

void SimulatedAdsService::LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                             LoadCallback<InterstitialAd> onLoaded) {
    _Core->LoadFullScreen<InterstitialAd, SimulatedInterstitialAd>("interstitial", unitId, request, std::move(onLoaded));
}

void SimulatedAdsService::LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                         LoadCallback<RewardedAd> onLoaded) {
    _Core->LoadFullScreen<RewardedAd, SimulatedRewardedAd>("rewarded", unitId, request, std::move(onLoaded));
}

void SimulatedAdsService::LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                                     LoadCallback<RewardedInterstitialAd> onLoaded) {
    _Core->LoadFullScreen<RewardedInterstitialAd, SimulatedRewardedInterstitialAd>("rewarded interstitial", unitId,
                                                                                   request, std::move(onLoaded));
}

void SimulatedAdsService::OpenAdInspector(std::function<void(const LoadAdError* error)> onClosed) {
    // Refused while any full-screen view is up, an open inspector included. The error is made
    // inside the posted action because the callback gets a pointer to it, good only for that call.
    if (_Core->FullScreenUp()) {
        if (onClosed) {
            _Core->Post([onClosed] {
                const LoadAdError error{0, "Another full-screen view is open"};
                onClosed(&error);
            });
        }
        return;
    }
    _Core->InspectorOpen = true;
    _Core->OnInspectorClosed = std::move(onClosed);
    _Core->ViewChanged();
}

void SimulatedAdsService::BeginFrame(Scene&) {
    // Results run first, so what they change is drawn in the same frame.
    _Core->Executor.RunDue(Core::Now());
    _Core->UpdateView();
}

// Refers to the live list: the next request may move or erase records, so a caller that keeps them
// has to copy.
const std::vector<SimulatedAdsService::RequestRecord>& SimulatedAdsService::Requests() const { return _Core->History; }
bool SimulatedAdsService::IsInitialized() const { return _Core->Initialized; }
const BannerView* SimulatedAdsService::ShownBanner() const { return _Core->ShownBanner(); }
const FullScreenAd* SimulatedAdsService::ShownFullScreenAd() const { return _Core->Showing.get(); }
bool SimulatedAdsService::IsInspectorOpen() const { return _Core->InspectorOpen; }
float SimulatedAdsService::CloseCountdown() const { return _Core->CloseCountdown(); }
bool SimulatedAdsService::Close() { return _Core->Close(); }
std::size_t SimulatedAdsService::PendingDeliveries() const { return _Core->Executor.Pending(); }
SceneObject* SimulatedAdsService::PlaceholderRoot() const { return _Core->Root.Get(); }

} // namespace engine
