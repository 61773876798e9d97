#pragma once
// The ad values the program itself would otherwise fix: the unit of rewarded interstitials
// and the one keyword every ad request carries (content "settings/AdsSettings"). The other
// unit ids are fields of the AdsManager in the scene.
#include <string>

#include "engine/data/Asset.h"

namespace game {

class AdsSettings : public engine::Asset {
public:
    std::string RewardedInterstitialKey; // ad unit id of rewarded interstitials
    std::string Keyword;                 // the keyword of every ad request; none when empty

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("RewardedInterstitialKey", &AdsSettings::RewardedInterstitialKey);
        type.Field("Keyword", &AdsSettings::Keyword);
    }
};

} // namespace game
