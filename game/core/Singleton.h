#pragma once
// Base of a scene singleton T (derived as `class GroundDetection : public Singleton<GroundDetection>`).
// The first T created registers itself as Instance(); any later one, while that instance
// lives, removes its own component. A destroyed instance reads as none, so the next T
// created takes over. Singletons are created before the other components of a tree.
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    // When set, the registered instance's object survives scene loads.
    bool dontDestroyOnLoad = false;

    // The registered instance, or null when there is none or it was destroyed.
    static T* Instance() { return _Instance.Get(); }

    // Registers or removes the component (see above). Final so that a duplicate can never
    // run set-up code: put that in AwakeSingleton.
    void OnCreate() final {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T derives from Singleton<T>");
        if (_Instance) {
            GetObject().GetScene().Destroy(*this);
            return;
        }
        _Instance = static_cast<T*>(this);
        if (dontDestroyOnLoad) GetObject().MarkSurvivesLoad();
        AwakeSingleton();
    }

    // Set-up of the derived type; runs once, on the registered instance only.
    virtual void AwakeSingleton() {}

    int CreationPriority() const override { return -1; }

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad);
    }

private:
    static inline engine::Ref<T> _Instance;
};

} // namespace game
