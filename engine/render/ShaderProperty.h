#pragma once
// Names of material properties ("_Color", "_EmissionColor") turned into small integer ids,
// the same for the whole process, so hot code can set properties without string compares.
// The built-in properties have fixed ids; any other name gets the next free id on first use.
#include <string>
#include <string_view>

namespace engine {

class ShaderProperty {
public:
    static constexpr int Color = 0;         // "_Color", base colour (with alpha)
    static constexpr int EmissionColor = 1; // "_EmissionColor", added light, HDR (> 1 allowed)
    static constexpr int SpecColor = 2;     // "_SpecColor", highlight colour
    static constexpr int Shininess = 3;     // "_Shininess", highlight exponent
    static constexpr int BuiltInCount = 4;

    // The id of `name`, registering it when new. Main thread only.
    static int ToId(std::string_view name);
    // The name behind an id; empty for an id that was never handed out.
    static const std::string& NameOf(int id);
};

} // namespace engine
