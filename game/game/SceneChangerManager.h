#pragma once
// Loads a scene of the build list by its index, for UI buttons, or by itself after a delay.
// A load replaces the current scene at the end of the frame.
#include "engine/core/Component.h"

namespace game {

class SceneChangerManager : public engine::Component {
public:
    int sceneNumber = 0;      // build index SceneChanger loads
    bool isAutoNext = false;  // load it by itself autoNextTime seconds after start
    float autoNextTime = 0;   // s of game time

    void OnStart() override;
    // Loads the scene with build index sceneNumber.
    void SceneChanger();
    // Loads the scene with build index sceneValue.
    void SceneChangerWithValue(int sceneValue);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("sceneNumber", &SceneChangerManager::sceneNumber);
        type.Field("isAutoNext", &SceneChangerManager::isAutoNext);
        type.Field("autoNextTime", &SceneChangerManager::autoNextTime);
        type.Method("SceneChanger", &SceneChangerManager::SceneChanger);
        type.Method("SceneChangerWithValue", &SceneChangerManager::SceneChangerWithValue);
    }
};

} // namespace game
