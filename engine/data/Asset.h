#pragma once
// Base of data assets loaded from content files (settings records, prefabs). Assets are
// owned by Resources and reached through Ref<T>, so an unloaded asset reads as null.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // Content path the asset was loaded from ("settings/GameSettings"); empty for assets made in code.
    std::string Path;
    // Called once after all fields are loaded: validate and derive state here.
    virtual void OnLoaded() {}

protected:
    friend class Resources;
    void Unload() { MarkDead(); }
};

} // namespace engine
