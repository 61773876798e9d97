/*
 * Converts field values between JSON and engine types: numbers, object references, animation
 * curves and layer masks. Readers report problems through LoadContext, where JsonStep objects
 * track the position in the document. The number, curve and mask readers write their output only
 * once the whole value is accepted, so a refused value leaves the field as it was. References are
 * handed to an assign callback instead, and those that start with '#' are queued in the context
 * for later resolution.
 */
#include "engine/data/FieldCodec.h"

#include <charconv>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/ObjectPath.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"

namespace engine {
namespace detail {
namespace {
// Like "%.7g", with '.' whatever the locale.
std::string General(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 7);
    // to_chars adds no terminator, so the returned end pointer sets the length.
    return std::string(text, result.ptr);
}
} // namespace

std::string KindOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    // Signed and unsigned integers are separate JSON types and both land here; binary data is what
    // remains unsupported.
    default: return value.is_number() ? "a whole number" : "an unsupported value";
    }
}

// Accepts a JSON number within plus or minus largest, or one of the infinity words when
// infinityAllowed is set. Any other string falls through to the final type error.
bool ReadFloat(const Json& value, double& out, LoadContext& context, double largest, bool infinityAllowed) {
    if (value.is_number()) {
        const double number = value.get<double>();
        // The negated comparison also refuses NaN, which number > largest would let through.
        if (!(std::abs(number) <= largest)) {
            context.Error(General(number) + " is beyond the range of this field (" + General(largest) + " either way)");
            return false;
        }
        out = number;
        return true;
    }
    if (value.is_string()) {
        // JSON has no infinities; designers write them as words.
        const auto text = value.get<std::string>();
        const bool positive = text == "inf" || text == "+inf" || text == "Infinity" || text == "+Infinity";
        const bool negative = text == "-inf" || text == "-Infinity";
        if ((positive || negative) && !infinityAllowed) {
            context.Error("expected a finite number, got '" + text + "'");
            return false;
        }
        if (positive || negative) {
            out = positive ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
            return true;
        }
    }
    context.Error("expected a number, got " + KindOf(value));
    return false;
}

// JSON has no infinities, so they are written as words that ReadFloat accepts where
// infinityAllowed is set. NaN becomes null.
Json WriteFloat(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (std::isnan(value)) return nullptr;
    return value;
}

// Takes integers and also floats without a fraction, so 3.0 reads as 3 while 2.5 is refused. The
// bounds min and max are inclusive.
bool ReadInteger(const Json& value, long long& out, long long min, long long max, LoadContext& context) {
    long long number = 0;
    // The 9e15 limit lies just below 2^53, where doubles still hold each whole number exactly, and
    // it keeps infinity away from the cast. NaN fails the floor comparison because it never equals
    // itself.
    if (value.is_number_integer()) {
        number = value.is_number_unsigned() ? static_cast<long long>(value.get<unsigned long long>())
                                            : value.get<long long>();
    } else if (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>() &&
               std::abs(value.get<double>()) < 9e15) {
        number = static_cast<long long>(value.get<double>());
    } else {
        context.Error("expected a whole number, got " + KindOf(value));
        return false;
    }
    if (number < min || number > max) {
        context.Error(std::to_string(number) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
        return false;
    }
    out = number;
    return true;
}

// Reads a list of minCount to maxCount finite numbers into out. Only as many elements as the list
// holds are written, so a caller can preset defaults for the rest, and count, when given, receives
// that number.
bool ReadFloats(const Json& value, float* out, std::size_t minCount, std::size_t maxCount, LoadContext& context,
                std::size_t* count) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        const std::string expected =
            minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " or " + std::to_string(maxCount);
        context.Error("expected a list of " + expected + " numbers, got " +
                      (value.is_array() ? std::to_string(value.size()) + " values" : KindOf(value)));
        return false;
    }
    // Read into a scratch first so that a bad number leaves `out` untouched; curve keys carry
    // up to six numbers (with weights).
    constexpr std::size_t MaxFloats = 8;
    // The scratch array is fixed in size, so this check must come before the loop that fills it.
    if (maxCount > MaxFloats) {
        context.Error("at most " + std::to_string(MaxFloats) + " numbers can be read as one value");
        return false;
    }
    float values[MaxFloats];
    for (std::size_t i = 0; i < value.size(); ++i) {
        JsonStep step(context, i);
        double number = 0;
        // The float maximum as the limit keeps the narrowing cast below in range.
        if (!ReadFloat(value[i], number, context, std::numeric_limits<float>::max(), false)) return false;
        values[i] = static_cast<float>(number);
    }
    for (std::size_t i = 0; i < value.size(); ++i) out[i] = values[i];
    if (count != nullptr) *count = value.size();
    return true;
}

// Gives the scene object itself or the one a component sits on; null for null and for other kinds
// of object, such as assets.
SceneObject* ObjectOf(Object* target) {
    if (auto* object = dynamic_cast<SceneObject*>(target)) return object;
    if (auto* component = dynamic_cast<Component*>(target)) return &component->GetObject();
    return nullptr;
}

// Forms are tried in order: null, an $external index, then text. Empty text means null, a leading
// '#' is a path resolved later, and anything else is a content path with an optional '#' part
// inside a prefab.
void ReadReference(const Json& value, ReferenceAssign assign, LoadContext& context) {
    if (value.is_null()) {
        assign(nullptr);
        return;
    }
    if (value.is_object() && value.size() == 1 && value.contains("$external")) {
        const Json& index = value["$external"];
        // The index must be unsigned and within the list; without an Externals list this form is
        // refused.
        if (context.Externals == nullptr || !index.is_number_unsigned() || index.get<std::size_t>() >= context.Externals->size()) {
            context.Error("external reference outside a clone");
            return;
        }
        if (!assign((*context.Externals)[index.get<std::size_t>()])) context.Error("reference has the wrong type");
        return;
    }
    if (!value.is_string()) {
        context.Error("expected a reference (\"#path\" or a content path), got " + KindOf(value));
        return;
    }
    const auto text = value.get<std::string>();
    if (text.empty()) {
        assign(nullptr);
        return;
    }
    if (text.front() == '#') {
        // The target may not exist yet while loading is under way, so the lookup is queued. The
        // current position is stored with it because the active JsonStep objects will be gone by
        // the time it is resolved.
        context.PendingReferences.push_back({text.substr(1), context.Path(), std::move(assign)});
        return;
    }
    // For example, "prefabs/Car#Body" splits into "prefabs/Car" and "Body". Without '#', find
    // returns npos, substr takes the whole text and inner stays empty.
    const std::size_t hash = text.find('#');
    const std::string assetPath = text.substr(0, hash);
    const std::string inner = hash == std::string::npos ? std::string() : text.substr(hash + 1);
    std::string failure;
    Asset* asset = Resources::LoadAsset(assetPath, &failure);
    if (asset == nullptr) {
        context.Error("cannot load '" + assetPath + "': " + failure);
        return;
    }
    Object* target = asset;
    if (auto* prefab = dynamic_cast<Prefab*>(asset)) {
        // A prefab reference points at an object inside its tree, not at the Prefab asset, so the
        // path is resolved from the prefab's root. A prefab without a root counts as naming
        // nothing.
        target = prefab->Root() ? ObjectPath::Resolve(inner, {prefab->Root()}, true) : nullptr;
        if (target == nullptr) {
            context.Error("'" + text + "' names nothing in that prefab");
            return;
        }
    } else if (!inner.empty()) {
        context.Error("'" + assetPath + "' is not a prefab; '#" + inner + "' cannot name a part of it");
        return;
    }
    if (!assign(target)) context.Error("'" + text + "' is not of the type this field holds");
}

// The order of the cases matters: a target inside the saved tree becomes a '#' path, so it stays
// relative to that tree. Next come externals, when allowed, and they take assets too. Only then
// are content paths and prefab parts tried. A null or dead target is written as null.
Json WriteReference(const Object* target, SaveContext& context) {
    if (target == nullptr || !target->IsAlive()) return nullptr;
    if (auto path = ObjectPath::Of(*target, context.Roots, context.PathsFromRoot)) return "#" + *path;
    if (context.AllowExternals) {
        // The index written is the slot just pushed, so the order of Externals must be kept until
        // the references are read back. A target referenced twice gets two slots.
        context.Externals.push_back(const_cast<Object*>(target));
        return Json{{"$external", context.Externals.size() - 1}};
    }
    if (const auto* asset = dynamic_cast<const Asset*>(target); asset != nullptr && !asset->Path.empty()) {
        return asset->Path;
    }
    if (const SceneObject* object = ObjectOf(const_cast<Object*>(target))) {
        // The object may belong to a loaded prefab; the result is then the prefab's path, with '#'
        // and the inner path added unless the target resolves to an empty one. This is the form
        // ReadReference splits again.
        if (const Prefab* prefab = Prefab::Owning(*object); prefab != nullptr && prefab->Root() != nullptr) {
            if (auto inner = ObjectPath::Of(*target, {prefab->Root()}, true)) {
                return inner->empty() ? prefab->Path : prefab->Path + "#" + *inner;
            }
        }
    }
    Log::Warning("A reference to an object outside the saved tree is written as null");
    return nullptr;
}

} // namespace detail

// Accepts either an object with "keys" or the bare list of keys. Keys are gathered in a separate
// vector, so one bad key abandons the load and leaves the curve unchanged.
void FieldCodec<AnimationCurve>::Load(const Json& value, AnimationCurve& out, LoadContext& context) {
    const Json* keys = &value;
    if (value.is_object()) {
        if (!value.contains("keys")) {
            context.Error("a curve needs \"keys\"");
            return;
        }
        keys = &value["keys"];
    }
    if (!keys->is_array()) {
        context.Error("expected a curve (a list of keys), got " + detail::KindOf(value));
        return;
    }
    std::vector<Keyframe> frames;
    JsonStep keysStep(context, "keys");
    for (std::size_t i = 0; i < keys->size(); ++i) {
        JsonStep step(context, i);
        const Json& key = (*keys)[i];
        Keyframe frame;
        if (key.is_object()) {
            // The two arrays run in parallel, so their order must match. Names absent from the key
            // keep the Keyframe defaults.
            float* targets[] = {&frame.Time, &frame.Value, &frame.InTangent, &frame.OutTangent, &frame.InWeight, &frame.OutWeight};
            const char* names[] = {"time", "value", "in", "out", "inWeight", "outWeight"};
            for (std::size_t k = 0; k < 6; ++k) {
                if (!key.contains(names[k])) continue;
                JsonStep field(context, names[k]);
                double number = 0;
                if (!detail::ReadFloat(key[names[k]], number, context, std::numeric_limits<float>::max(), false)) return;
                *targets[k] = static_cast<float>(number);
            }
        } else {
            // List keys hold two to four numbers, or six with weights; five are refused. Missing
            // entries keep the values set here: [0, 1] gives time 0, value 1, zero tangents and
            // weights of one third.
            float v[6] = {0, 0, 0, 0, 1.f / 3, 1.f / 3};
            const bool weighted = key.is_array() && key.size() == 6;
            if (!(weighted ? detail::ReadFloats(key, v, 6, 6, context) : detail::ReadFloats(key, v, 2, 4, context))) {
                return;
            }
            frame = Keyframe{v[0], v[1], v[2], v[3], v[4], v[5]};
        }
        frames.push_back(frame);
    }
    out.SetKeys(std::move(frames));
}

Json FieldCodec<AnimationCurve>::Save(const AnimationCurve& curve, SaveContext&) {
    Json keys = Json::array();
    for (const Keyframe& key : curve.Keys) {
        Json saved = Json::array({key.Time, key.Value, key.InTangent, key.OutTangent});
        // Weights are written only when one differs from the Keyframe default, and then both are,
        // because Load takes four or six numbers but not five.
        if (key.InWeight != Keyframe{}.InWeight || key.OutWeight != Keyframe{}.OutWeight) {
            saved.push_back(key.InWeight);
            saved.push_back(key.OutWeight);
        }
        keys.push_back(std::move(saved));
    }
    return Json{{"keys", keys}};
}

void FieldCodec<LayerMask>::Load(const Json& value, LayerMask& out, LoadContext& context) {
    if (value.is_number_integer()) {
        long long bits = 0;
        // The range spans signed and unsigned 32-bit values, so -1 and 4294967295 both set all 32
        // bits.
        if (detail::ReadInteger(value, bits, -2147483648LL, 4294967295LL, context)) {
            out.Bits = static_cast<std::uint32_t>(bits);
        }
        return;
    }
    if (value.is_array()) {
        LayerMask mask;
        for (std::size_t i = 0; i < value.size(); ++i) {
            JsonStep step(context, i);
            long long layer = 0;
            // The 0 to 31 limit keeps the shift below within the 32-bit mask. The list [0, 3]
            // gives 1 | 8 = 9, repeated layers change nothing, and an empty list clears the mask.
            if (!detail::ReadInteger(value[i], layer, 0, 31, context)) return;
            mask.Bits |= 1u << layer;
        }
        out = mask;
        return;
    }
    context.Error("expected a layer mask (a number or a list of layers), got " + detail::KindOf(value));
}

} // namespace engine
