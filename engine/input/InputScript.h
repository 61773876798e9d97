#pragma once
// A replay of timed input events (the executable's --input-script), one per line; '#' starts
// a comment, blank lines are skipped:
//
//   TIME key NAME down|up         a key by its name (KeyCode.h), which may contain spaces
//   TIME button NAME down|up      holds a named button of the input map, or lets it go
//   TIME axis NAME VALUE          holds a named axis at VALUE (both smoothed and raw)
//   TIME axis NAME release        gives the axis back to the devices
//   TIME touch ID down|move|up X Y  a finger (a whole number ID, -2147483648..2147483647) at
//                                 pixels X, Y (bottom-left origin)
//   TIME quit                     asks the game to stop
//
// TIME is game time in seconds (0 or more); every number must be finite, and values and
// positions within the float range. Events are replayed in time order, lines with
// the same time in file order. Each bad line gives one error line "<file>:<line>: <what>"
// and is skipped. Key names are checked when the script is read; button and axis names
// when their event is applied, against the input map in use then.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputScript {
public:
    enum class Kind { Key, Button, Axis, AxisRelease, Touch, Quit };

    struct Event {
        double Time = 0;    // game time, seconds
        int Line = 0;       // 1-based, for error lines
        Kind What = Kind::Quit;
        KeyCode Key = KeyCode::None;  // Key
        std::string Name;   // Button, Axis, AxisRelease
        bool Down = false;  // Key, Button
        float Value = 0;    // Axis
        std::int64_t Finger = 0;      // Touch
        TouchAction Action = TouchAction::Down;
        Vector2 Position{0, 0};       // Touch, pixels
    };

    // Reads the file at a filesystem path; nullopt (with one error line) when it cannot be read.
    static std::optional<InputScript> Load(const std::string& path);
    // Reads script text; `file` names it in error lines.
    static InputScript Parse(std::string_view text, std::string file);

    const std::string& File() const { return _File; }
    const std::vector<Event>& Events() const { return _Events; }
    int ErrorCount() const { return _Errors; }

    // Applies, through InputSystem's entry points, every event not yet applied whose time is
    // at most `gameTime` (a microsecond of slack absorbs float time steps). InputSystem's
    // BeginFrame calls it for the script it holds before the frame's state is taken.
    void ApplyDue(double gameTime);
    // A quit event has been applied.
    bool WantsQuit() const { return _Quit; }
    // Every event has been applied.
    bool Finished() const { return _Next >= _Events.size(); }
    // Game time at which a replay is over: the first quit event's time, else a second after
    // the last event (so its effect can be seen); nullopt for a script without events.
    std::optional<double> EndTime() const;

private:
    void Apply(const Event& event);

    std::string _File;
    std::vector<Event> _Events;
    std::size_t _Next = 0;
    int _Errors = 0;
    bool _Quit = false;
};

} // namespace engine
