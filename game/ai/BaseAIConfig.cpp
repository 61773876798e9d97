/*
 * Corrects shared driver settings that the drivers could not use, MinSpeed first because MaxSpeed
 * is then measured against it.
 */
#include "game/ai/BaseAIConfig.h"

#include "engine/core/Math.h"

namespace game {

void BaseAIConfig::CheckLoaded(engine::LoadCheck& check) {
    check.NonNegative("MinSpeed", MinSpeed, 6.f);
    // The negated comparison also refuses a NaN MaxSpeed; a MaxSpeed of 4 with MinSpeed 6 becomes
    // 6.
    if (check.Refuse(!(MaxSpeed >= MinSpeed), "MaxSpeed",
                     engine::math::FormatGeneral(MaxSpeed) + " must not be below MinSpeed " +
                         engine::math::FormatGeneral(MinSpeed) + "; using MinSpeed")) {
        MaxSpeed = MinSpeed;
    }
    // The bend angle is divided by it.
    check.Positive("LookAngleSppedFactor", LookAngleSppedFactor, 30.f);
    check.NonNegative("ReverseWaitTime", ReverseWaitTime, 2.f);
    check.NonNegative("ReverseTime", ReverseTime, 2.f);
    check.NonNegative("BetweenReverseTimeForReset", BetweenReverseTimeForReset, 6.f);
}

} // namespace game
