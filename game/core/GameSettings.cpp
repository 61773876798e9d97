/*
 * Answers whether to behave as on a phone: fixed at compile time for phone builds, otherwise a
 * process-wide flag.
 */
#include "game/core/GameSettings.h"

namespace game {

bool GameSettings::_MobileOverride = false;

bool GameSettings::IsMobilePlatform() {
#if defined(__ANDROID__) || defined(WHEELHOUSE_PHONE)
    return true;
#else
    return _MobileOverride;
#endif
}

void GameSettings::SetMobileOverride(bool mobile) { _MobileOverride = mobile; }

} // namespace game
