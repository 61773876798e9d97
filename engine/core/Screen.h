#pragma once
// Screen settings the game asks for; the window owner applies them (the desktop turns the
// screen saver off while the game wants the screen to stay on).
namespace engine {

class Screen {
public:
    static constexpr int NeverSleep = -1;    // keep the screen on
    static constexpr int SystemSetting = -2; // the device's own timeout

    static int SleepTimeout() { return _SleepTimeout; }
    static void SetSleepTimeout(int timeout) { _SleepTimeout = timeout; }

private:
    static inline int _SleepTimeout = SystemSetting;
};

} // namespace engine
