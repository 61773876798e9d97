#pragma once
// Shows the frame rate in the UI text on its object: it counts frames and their scaled time
// for UpdateTime seconds, then shows round(time scale x frames / time), halves to even, and
// starts again (the frame that shows the value is not counted). The time scale turns the
// scaled frame times back into real time, so a slowed game still shows the real rate.
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

class FPSCounter : public engine::Component {
public:
    float UpdateTime = 0.3f;     // s between updates of the text
    engine::Ref<engine::Text> Text; // taken from this object at start
    int FpsCount = 0;            // frames counted since the last update
    float Timer = 0;             // s of scaled frame time counted since the last update

    void OnStart() override;
    void OnLateUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("UpdateTime", &FPSCounter::UpdateTime);
    }
};

} // namespace game
