#pragma once
// Shows its object on one kind of platform only: with OnPhones it hides itself at creation
// off a phone, without it on a phone (GameSettings::IsMobilePlatform()). Help texts that name
// keys or touch controls use it.
#include "engine/core/Component.h"

namespace game {

class PlatformOnly : public engine::Component {
public:
    bool OnPhones = false; // shown on phones only; else on desktops only

    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("OnPhones", &PlatformOnly::OnPhones);
    }
};

} // namespace game
