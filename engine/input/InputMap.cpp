/*
 * Turns the input map's JSON document into lists of axis and button settings, and finds entries in
 * them by name. Load reads the file and hands the document to FromJson, which runs the same
 * section reader over both sections. Each entry starts from defaults, is filled through its type's
 * reflected fields, is validated, and only then joins the map. Errors go to the shared LoadContext
 * and reading carries on, so one bad entry does not cost the others.
 */
#include "engine/input/InputMap.h"

#include <string>

#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {

// Built on the first call and reused for every later load.
const TypeInfo& AxisType() {
    static const TypeInfo info = BuildTypeInfo<AxisConfig>("axis");
    return info;
}

const TypeInfo& ButtonType() {
    static const TypeInfo info = BuildTypeInfo<ButtonConfig>("button");
    return info;
}

// Rates may be "inf" (no smoothing); anything below 0 (or NaN) falls back to the default.
void CheckRate(float& value, float fallback, std::string_view field, LoadContext& context) {
    // Written so that NaN, which fails every comparison, goes on to the error; infinity passes.
    if (value >= 0) return;
    JsonStep step(context, field);
    context.Error(std::string(field) + " must be 0 or more");
    value = fallback;
}

void Validate(AxisConfig& axis, LoadContext& context) {
    // A fresh config supplies the fallbacks, so the member initialisers stay the single place
    // where defaults are set.
    const AxisConfig defaults;
    CheckRate(axis.Gravity, defaults.Gravity, "Gravity", context);
    CheckRate(axis.Sensitivity, defaults.Sensitivity, "Sensitivity", context);
    // The negated range also catches NaN. 0 and 0.15 pass; 1 is refused because it would leave no
    // stick travel to rescale.
    if (!(axis.DeadZone >= 0 && axis.DeadZone < 1)) {
        JsonStep step(context, "DeadZone");
        context.Error("DeadZone must be at least 0 and below 1");
        axis.DeadZone = defaults.DeadZone;
    }
}

void Validate(ButtonConfig& button, LoadContext&) {
    // Items that failed to read were reported and left as None: drop them.
    std::erase(button.Keys, KeyCode::None);
    // An item written as "None" has the same value, so it goes too.
    std::erase(button.GamepadButtons, GamepadButton::None);
}

// The type info must describe Config, because LoadFields writes through a pointer to one. Validate
// is picked by overload, so a new kind of entry needs its own.
template <class Config>
void ReadSection(const Json& document, const char* section, const char* what, const char* plural, const TypeInfo& type,
                 std::vector<Config>& out, LoadContext& context) {
    const auto found = document.find(section);
    // A section may be left out without an error; its list then stays empty.
    if (found == document.end()) return;
    JsonStep step(context, section);
    if (!found->is_object()) {
        context.Error(std::string("expected an object of named ") + plural + ", got " + detail::KindOf(*found));
        return;
    }
    for (auto it = found->begin(); it != found->end(); ++it) {
        JsonStep entry(context, it.key());
        if (it.key().empty()) {
            context.Error(std::string("every ") + what + " needs a name");
            continue;
        }
        if (!it->is_object()) {
            context.Error(std::string("expected an object, got ") + detail::KindOf(*it));
            continue;
        }
        // Made anew for each entry, so a field left out gets its default and not the previous
        // entry's value.
        Config config;
        // Name is not among the reflected fields; the entry's key is its only source.
        config.Name = it.key();
        type.LoadFields(&config, *it, context);
        Validate(config, context);
        out.push_back(std::move(config));
    }
}

} // namespace

InputMap InputMap::Load(std::string_view contentPath) {
    const std::optional<Json> document = Resources::ReadJson(contentPath);
    if (!document) return {};
    LoadContext context(Resources::Normalize(contentPath));
    return FromJson(*document, context);
}

InputMap InputMap::FromJson(const Json& document, LoadContext& context) {
    InputMap map;
    if (!document.is_object()) {
        context.Error("the input map must be an object with \"Axes\" and \"Buttons\", got " + detail::KindOf(document));
        return map;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() == "Axes" || it.key() == "Buttons") continue;
        JsonStep step(context, it.key());
        // Reported but not fatal: a misspelt "Axis" section gives this error and "Buttons" still
        // loads.
        context.Error("unknown section '" + it.key() + "' (expected Axes or Buttons)");
    }
    ReadSection(document, "Axes", "axis", "axes", AxisType(), map.Axes, context);
    ReadSection(document, "Buttons", "button", "buttons", ButtonType(), map.Buttons, context);
    return map;
}

// Exact, case-sensitive search from the front. The index holds only while the list is left
// unchanged.
int InputMap::FindAxis(std::string_view name) const {
    for (std::size_t i = 0; i < Axes.size(); ++i) {
        if (Axes[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

int InputMap::FindButton(std::string_view name) const {
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

} // namespace engine
