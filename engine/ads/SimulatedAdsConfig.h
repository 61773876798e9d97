#pragma once
// How the simulated ads network behaves: content file "SimulatedAds" (optional; without it
// the defaults below hold: every load fills after half a second).
//   {"type": "SimulatedAdsConfig", "LoadSeconds": 8, "FailShare": 1, "FailUnitIds": ["..."]}
// Loads fail evenly spread: with FailShare 0.5 every second load fails, with 1 all do.
#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/LoadCheck.h"

namespace engine {

class SimulatedAdsConfig : public Asset {
public:
    float InitializeSeconds = 0.25f;      // s of real time until Initialize completes
    float LoadSeconds = 0.5f;             // s of real time from a load request to its result
    float FailShare = 0;                  // 0..1, share of loads that come back without an ad
    std::vector<std::string> FailUnitIds; // units that never fill
    float CloseAfterSeconds = 5;          // s of real time before a full-screen ad can be closed
    float ExpireSeconds = 3600;           // s of real time after loading that an ad stays showable
    bool CompleteOffMainThread = true;    // results come from the network's thread through the executor
    std::string RewardType = "coins";     // what a watched rewarded ad grants
    float RewardAmount = 10;

    // The content's settings, or null when it has none (defaults apply).
    static const SimulatedAdsConfig* Find();

    void CheckLoaded(LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("InitializeSeconds", &SimulatedAdsConfig::InitializeSeconds);
        type.Field("LoadSeconds", &SimulatedAdsConfig::LoadSeconds);
        type.Field("FailShare", &SimulatedAdsConfig::FailShare);
        type.Field("FailUnitIds", &SimulatedAdsConfig::FailUnitIds);
        type.Field("CloseAfterSeconds", &SimulatedAdsConfig::CloseAfterSeconds);
        type.Field("ExpireSeconds", &SimulatedAdsConfig::ExpireSeconds);
        type.Field("CompleteOffMainThread", &SimulatedAdsConfig::CompleteOffMainThread);
        type.Field("RewardType", &SimulatedAdsConfig::RewardType);
        type.Field("RewardAmount", &SimulatedAdsConfig::RewardAmount);
    }
};

} // namespace engine
