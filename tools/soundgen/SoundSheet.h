#pragma once
// The description file: the output sample rate and the list of sounds. Line-based text:
//
//   # a comment runs to the end of the line
//   rate 22050              output sample rate (Hz), before the first sound
//   sound engine_low        starts a sound; the name becomes engine_low.wav
//   kind engine             the recipe (see SoundRecipes.h)
//   firing 28               any other line: a key and one or more numbers ("yes"/"no" = 1/0)
#include <string>
#include <string_view>
#include <vector>

#include "tools/soundgen/SoundSpec.h"

namespace soundgen {

struct SoundSheet {
    int SampleRate = 22050;
    std::vector<SoundSpec> Sounds;

    // Parses `text`; every problem is appended to `errors` as "<file>:<line>: <what>" and the
    // offending line is skipped.
    static SoundSheet Parse(std::string_view text, std::string_view file, std::vector<std::string>& errors);
};

} // namespace soundgen
