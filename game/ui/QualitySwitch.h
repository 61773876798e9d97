#pragma once
// A clickable label that cycles the graphics quality levels (engine::QualitySettings) and
// remembers the choice in the preference "Quality" (default: the level in use). At start it
// applies the stored level and shows "Quality: {0}" with the level's name; each click moves
// to the next level, wrapping to the first after the last. A stored value that is not a
// level counts as the default level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Text.h"

namespace game {

class QualitySwitch : public engine::Component, public engine::IPointerClickHandler {
public:
    static constexpr const char* PreferenceKey = "Quality";

    engine::Ref<engine::Text> CurrentFpsText; // the label

    // The stored level (see above).
    static int QualityIndex();
    static void SetQualityIndex(int index);
    // Applies the stored level; the executable calls it at start, so every scene opens with it.
    static void ApplyStoredQuality();

    void OnStart() override;
    void OnPointerClick(const engine::PointerEvent& event) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("CurrentFpsText", &QualitySwitch::CurrentFpsText);
    }

private:
    void ShowLevel();
};

} // namespace game
