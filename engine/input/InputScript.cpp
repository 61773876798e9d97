/*
 * Replays input events written as text, one per line with a time in seconds, by feeding them to
 * InputSystem. Load reads the file and Parse turns each line into an Event, sorted by time.
 * ApplyDue then walks that list with a cursor that only moves forward, so it is meant to be called
 * with game time that grows. Bad lines and names missing from the input map are logged and added
 * to one error count, which can therefore still rise during play. A quit event only raises a flag.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

// Scripted fingers get ids of their own, far from any device's, so both can be down at once.
// A script's ids are 32-bit, so base + id never overflows.
constexpr std::int64_t ScriptFingerBase = std::int64_t{1} << 60;
// Ids are parsed as 64-bit numbers, so these limits are what hold them to 32 bits.
constexpr std::int64_t LowestFinger = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t HighestFinger = std::numeric_limits<std::int32_t>::max();
// Kept as a double so that a value can be compared before it is narrowed to float.
constexpr double LargestFloat = std::numeric_limits<float>::max();
// Frame times are float steps summed in double: an event at 1.0 must not wait a frame.
constexpr double DueSlack = 1e-6;

// Splits at runs of spaces and tabs. The words are views into the line, so the text must outlive
// them.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave an empty last word, which is dropped here.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// The whole token must be a number: "1.5s" is refused, and so is "+1", since from_chars takes no
// leading plus. It does accept "inf" and "nan", hence the finite test.
std::optional<double> Number(std::string_view token) {
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "3.0" is refused because parsing stops at the point, and a value too large for 64 bits comes
// back as an error.
std::optional<std::int64_t> WholeNumber(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// The words between the event kind and the last token: a name that may contain spaces.
std::string NameBetween(const std::vector<std::string_view>& tokens) {
    std::string name;
    // Skips the time and the kind, and stops before the last token: "2 axis Mouse X 0.5" gives
    // "Mouse X". Several blanks inside a name become one space.
    for (std::size_t i = 2; i + 1 < tokens.size(); ++i) {
        if (!name.empty()) name += ' ';
        name += tokens[i];
    }
    return name;
}

std::optional<bool> DownOrUp(std::string_view token) {
    if (token == "down") return true;
    if (token == "up") return false;
    return std::nullopt;
}

// The event of one line, or the reason it is bad.
std::optional<InputScript::Event> ParseLine(const std::vector<std::string_view>& tokens, std::string& why) {
    using Kind = InputScript::Kind;
    InputScript::Event event;
    // The first token is there because Parse skips lines without any.
    const std::optional<double> time = Number(tokens[0]);
    if (!time || *time < 0) {
        why = "bad time '" + std::string(tokens[0]) + "' (expected seconds, 0 or more)";
        return std::nullopt;
    }
    event.Time = *time;
    if (tokens.size() < 2) {
        why = "missing the event after the time";
        return std::nullopt;
    }
    const std::string_view kind = tokens[1];
    if (kind == "key" || kind == "button") {
        // Four is the least: time, kind, one word of name, and the state. Without this test "1 key
        // down" would go through with an empty name.
        if (tokens.size() < 4) {
            why = "expected: " + std::string(kind) + " NAME down|up";
            return std::nullopt;
        }
        const std::optional<bool> down = DownOrUp(tokens.back());
        if (!down) {
            why = "expected down or up at the end, got '" + std::string(tokens.back()) + "'";
            return std::nullopt;
        }
        event.Down = *down;
        event.Name = NameBetween(tokens);
        // The name is not checked here, as the parser does not consult the input map; Apply
        // reports an unknown one when the event falls due.
        if (kind == "button") {
            event.What = Kind::Button;
            return event;
        }
        // Key names need no input map, so a wrong one is caught at load time. None is refused as
        // well, since it stands for no key.
        const std::optional<KeyCode> key = KeyFromName(event.Name);
        if (!key || *key == KeyCode::None) {
            why = "unknown key '" + event.Name + "'";
            return std::nullopt;
        }
        event.What = Kind::Key;
        event.Key = *key;
        return event;
    }
    if (kind == "axis") {
        if (tokens.size() < 4) {
            why = "expected: axis NAME VALUE, or axis NAME release";
            return std::nullopt;
        }
        event.Name = NameBetween(tokens);
        // Tested before the number, since "release" would fail to parse as one.
        if (tokens.back() == "release") {
            event.What = Kind::AxisRelease;
            return event;
        }
        const std::optional<double> value = Number(tokens.back());
        if (!value) {
            why = "expected a number or release at the end, got '" + std::string(tokens.back()) + "'";
            return std::nullopt;
        }
        // A finite double can still be too big: 1e39 parses, but converting it to float would be
        // undefined behaviour.
        if (std::abs(*value) > LargestFloat) {
            why = "axis value " + std::string(tokens.back()) + " is beyond the float range";
            return std::nullopt;
        }
        event.What = Kind::Axis;
        event.Value = static_cast<float>(*value);
        return event;
    }
    if (kind == "touch") {
        // A touch line has exactly six tokens, as in "0.5 touch 1 down 100 200". The size test
        // guards each index, and a wrong count leaves the values empty, so it ends in the same
        // error as a bad value.
        const std::optional<std::int64_t> id = tokens.size() == 6 ? WholeNumber(tokens[2]) : std::nullopt;
        const std::optional<double> x = tokens.size() == 6 ? Number(tokens[4]) : std::nullopt;
        const std::optional<double> y = tokens.size() == 6 ? Number(tokens[5]) : std::nullopt;
        const std::string_view action = tokens.size() == 6 ? tokens[3] : std::string_view{};
        if (!id || !x || !y || (action != "down" && action != "move" && action != "up")) {
            why = "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)";
            return std::nullopt;
        }
        if (*id < LowestFinger || *id > HighestFinger) {
            why = "touch id " + std::string(tokens[2]) + " is outside " + std::to_string(LowestFinger) + ".." +
                  std::to_string(HighestFinger);
            return std::nullopt;
        }
        if (std::abs(*x) > LargestFloat || std::abs(*y) > LargestFloat) {
            why = "touch position " + std::string(tokens[4]) + " " + std::string(tokens[5]) + " is beyond the float range";
            return std::nullopt;
        }
        event.What = Kind::Touch;
        event.Finger = *id;
        // The action was checked above, so what is neither down nor move is up.
        event.Action = action == "down" ? TouchAction::Down : action == "move" ? TouchAction::Move : TouchAction::Up;
        event.Position = {static_cast<float>(*x), static_cast<float>(*y)};
        return event;
    }
    if (kind == "quit") {
        // Anything after the word makes the line an error instead of being ignored.
        if (tokens.size() != 2) {
            why = "quit takes nothing after it";
            return std::nullopt;
        }
        event.What = Kind::Quit;
        return event;
    }
    why = "unknown event '" + std::string(kind) + "' (expected key, button, axis, touch or quit)";
    return std::nullopt;
}

} // namespace

// Gives nothing only when the file cannot be read. A script with bad lines still comes back,
// holding the good ones and the count of errors.
std::optional<InputScript> InputScript::Load(const std::string& path) {
    std::string reason;
    const std::optional<std::string> text = ContentFile::Read(path, &reason);
    if (!text) {
        Log::Error(path + ": the input script cannot be read" + (reason == "is a folder" ? " (it is a folder)" : ""));
        return std::nullopt;
    }
    return Parse(*text, path);
}

InputScript InputScript::Parse(std::string_view text, std::string file) {
    InputScript script;
    script._File = std::move(file);
    int lineNumber = 0;
    std::size_t start = 0;
    // With <= an empty last line is still visited and then skipped. A last line without a newline
    // is read too: "a\nb" takes two passes, after which start is 4, past the size of 3.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so that the numbers in error messages match the
        // file.
        ++lineNumber;
        // A # starts a comment anywhere in the line, so a name cannot contain one.
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) line = line.substr(0, comment);
        // Removes the carriage return of Windows line endings; left in place, it would turn "down"
        // into an unknown word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty()) continue;
        std::string why;
        std::optional<Event> event = ParseLine(tokens, why);
        if (!event) {
            ++script._Errors;
            Log::Error(script._File + ":" + std::to_string(lineNumber) + ": " + why);
            continue;
        }
        // Stored with the event because sorting can change the order, and Apply names the line in
        // its errors.
        event->Line = lineNumber;
        script._Events.push_back(std::move(*event));
    }
    // Lines may be written in any order. The sort must be stable so that events with equal times
    // run in file order, such as a down followed by an up.
    std::stable_sort(script._Events.begin(), script._Events.end(),
                     [](const Event& a, const Event& b) { return a.Time < b.Time; });
    return script;
}

void InputScript::ApplyDue(double gameTime) {
    // Runs every event that is due, so a long frame may apply several. With the slack, an event at
    // 1.0 runs when the summed time reads 0.9999999.
    while (_Next < _Events.size() && _Events[_Next].Time <= gameTime + DueSlack) {
        // Advance first: an applied event never runs twice, whatever it does.
        const Event& event = _Events[_Next++];
        Apply(event);
    }
}

void InputScript::Apply(const Event& event) {
    // Logged each time such an event is applied, so a wrong name used on three lines gives three
    // errors.
    const auto unknown = [&](const char* what) {
        ++_Errors;
        Log::Error(_File + ":" + std::to_string(event.Line) + ": no " + what + " named '" + event.Name +
                   "' in the input map");
    };
    switch (event.What) {
    case Kind::Key: InputSystem::InjectKey(event.Key, event.Down); break;
    case Kind::Button:
        if (!InputSystem::HoldButton(event.Name, event.Down)) unknown("button");
        break;
    case Kind::Axis:
        if (!InputSystem::HoldAxis(event.Name, event.Value)) unknown("axis");
        break;
    case Kind::AxisRelease:
        if (!InputSystem::ReleaseAxis(event.Name)) unknown("axis");
        break;
    // The base is added only here; the event keeps the id as written in the script.
    case Kind::Touch: InputSystem::InjectTouch(ScriptFingerBase + event.Finger, event.Action, event.Position); break;
    // Does not end the loop in ApplyDue: later events that are already due are still applied in
    // the same call.
    case Kind::Quit: _Quit = true; break;
    }
}

// The time of the earliest quit, or one second after the last event if there is none: events at 0
// and 2.5 end at 3.5. An empty script has no end time.
std::optional<double> InputScript::EndTime() const {
    if (_Events.empty()) return std::nullopt;
    for (const Event& event : _Events) {
        // The list is in time order, so the first quit found is the earliest, even if events
        // follow it.
        if (event.What == Kind::Quit) return event.Time;
    }
    return _Events.back().Time + 1.0;
}

} // namespace engine
