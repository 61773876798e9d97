/*
 * Reads and writes a number range as JSON, an array being a pair and anything else a constant.
 */
#include "engine/render/MinMaxFloat.h"

namespace engine {

void FieldCodec<MinMaxFloat>::Load(const Json& value, MinMaxFloat& out, LoadContext& context) {
    if (value.is_array()) {
        float pair[2];
        // The array must hold exactly two numbers; when reading fails, `out` keeps its old value.
        if (detail::ReadFloats(value, pair, 2, 2, context)) out = MinMaxFloat(pair[0], pair[1]);
        return;
    }
    double number = 0;
    if (detail::ReadFloat(value, number, context)) out = MinMaxFloat(static_cast<float>(number));
}

Json FieldCodec<MinMaxFloat>::Save(const MinMaxFloat& value, SaveContext&) {
    if (value.IsConstant()) return detail::WriteFloat(value.Min);
    return Json::array({detail::WriteFloat(value.Min), detail::WriteFloat(value.Max)});
}

} // namespace engine
