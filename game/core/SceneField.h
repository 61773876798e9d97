#pragma once
// A scene chosen by a designer, by its build-list name; reads as that name wherever a
// string is expected (the menu's scene buttons load it). JSON: {"SceneName": "Track"}.
#include <string>

namespace game {

struct SceneField {
    std::string SceneName;

    operator const std::string&() const { return SceneName; }

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("SceneName", &SceneField::SceneName);
    }
};

} // namespace game
