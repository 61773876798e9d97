#pragma once
// Load-time checks of designer values. A reflected type (record or component) may declare
//
//   void CheckLoaded(engine::LoadCheck& check);
//
// which runs after its fields were read from a file (also when a clone is read back): each
// value that cannot work gives one error line "<file>: <JSON pointer>/<field>: <what>; using
// <safe>" and is replaced by the safe value, so a bad tuning is named where it was written
// rather than showing up as a car that never moves.
#include <string>
#include <string_view>

#include "engine/data/LoadContext.h"

namespace engine {

class LoadCheck {
public:
    explicit LoadCheck(LoadContext& context) : _Context(context) {}

    // Keeps `value` when it is finite and above 0; otherwise logs and writes `safe`.
    void Positive(std::string_view field, float& value, float safe);
    // Keeps `value` when it is finite and 0 or more; otherwise logs and writes `safe`.
    void NonNegative(std::string_view field, float& value, float safe);
    // Logs "<file>: <pointer>/<field>: <what>" when `bad`; returns `bad`, so the caller can
    // write its safe value.
    bool Refuse(bool bad, std::string_view field, std::string_view what);

private:
    LoadContext& _Context;
};

} // namespace engine
