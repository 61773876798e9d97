#pragma once
// Where sound is heard from: its object's world position and orientation. Several may
// exist; the most recently enabled one that is still enabled is active. With none, sound is
// heard from the object tagged "MainCamera", else from the origin.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // True while this is the listener sound is heard from.
    bool IsActiveListener() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
