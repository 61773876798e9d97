#pragma once
// Raises its object step by step: each produceJerk lifts it by Step in world height and
// calls produceJerk again after Interval, so once something calls it the object keeps
// rising for as long as it exists. Nothing in the component starts the cycle: a UI button
// or another designer-bound call does.
#include "engine/core/Component.h"

namespace game {

class ScrollSnow : public engine::Component {
public:
    static constexpr float Step = 0.2f;     // m of world height per call
    static constexpr float Interval = 2.0f; // s of game time between calls

    void produceJerk();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Method("produceJerk", &ScrollSnow::produceJerk);
    }
};

} // namespace game
