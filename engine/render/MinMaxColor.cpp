/*
 * Reads and writes a colour range as JSON, telling the two forms apart by whether the first
 * element is itself an array: [1, 0, 0] is a constant, [[1, 0, 0], [0, 0, 1]] a pair.
 */
#include "engine/render/MinMaxColor.h"

namespace engine {

void FieldCodec<MinMaxColor>::Load(const Json& value, MinMaxColor& out, LoadContext& context) {
    if (value.is_array() && !value.empty() && value[0].is_array()) {
        if (value.size() != 2) {
            context.Error("expected two colours, got " + std::to_string(value.size()));
            return;
        }
        Color pair[2];
        // Comparing the error count before and after shows whether either colour failed; if so,
        // `out` keeps its old value.
        const int errors = context.ErrorCount();
        for (std::size_t i = 0; i < 2; ++i) {
            JsonStep step(context, i);
            FieldCodec<Color>::Load(value[i], pair[i], context);
        }
        if (context.ErrorCount() == errors) out = MinMaxColor(pair[0], pair[1]);
        return;
    }
    Color constant;
    const int errors = context.ErrorCount();
    FieldCodec<Color>::Load(value, constant, context);
    if (context.ErrorCount() == errors) out = MinMaxColor(constant);
}

Json FieldCodec<MinMaxColor>::Save(const MinMaxColor& value, SaveContext& context) {
    // Equal ends collapse to a single colour, which loads back as the same pair.
    if (value.IsConstant()) return FieldCodec<Color>::Save(value.Min, context);
    return Json::array({FieldCodec<Color>::Save(value.Min, context), FieldCodec<Color>::Save(value.Max, context)});
}

} // namespace engine
