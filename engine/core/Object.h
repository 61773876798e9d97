#pragma once
// Base of everything a weak reference can point at: scene objects, components and assets.
// An object is alive from construction until it is destroyed; from that moment every Ref
// to it reads as null, even though its memory is reclaimed only at a safe point.
#include <memory>
#include <string>

namespace engine {

// Shared between an object and the Refs to it; outlives the object.
struct LifeToken {
    bool Alive = true;
};

class Object {
public:
    Object() : _Life(std::make_shared<LifeToken>()) {}
    virtual ~Object() { _Life->Alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return _Life->Alive; }
    const std::shared_ptr<LifeToken>& Life() const { return _Life; }

    std::string Name;

protected:
    // Called by owners when the object is destroyed; memory stays valid until teardown.
    void MarkDead() { _Life->Alive = false; }
    // For owners that reuse an object (pools): the object comes alive again under `life`, a
    // token no Ref holds, so Refs taken before still read null; its old token, dead, is
    // handed back in `life` for the next reuse. Swapping tokens allocates nothing.
    void Renew(std::shared_ptr<LifeToken>& life) {
        _Life->Alive = false;
        _Life.swap(life);
        _Life->Alive = true;
    }

private:
    std::shared_ptr<LifeToken> _Life;
};

// True when `object` is non-null and not destroyed: the engine's "object equals null" test.
inline bool IsAlive(const Object* object) { return object != nullptr && object->IsAlive(); }

} // namespace engine
