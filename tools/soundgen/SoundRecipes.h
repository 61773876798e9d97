#pragma once
// The recipes that turn a SoundSpec into samples, by kind:
//   engine   loop: one engine speed as firing pulses (uneven cylinders, jitter in time and
//            strength) through an exhaust resonance, with gas noise in it, rasp bursts and
//            intake roar; "load" makes it brighter and rougher
//   start    starter cranking, the engine catching, a flare and the settle to idle (firing
//            pulses voiced like the engine layers')
//   stop     the firing winding down to a halt and a last shake and rattle
//   texture  loop: a mix of rumble, band noise, hiss, grit and squeal under a slow swell
//            (rolling and skidding per surface, scrapes, wind, boost, turbo whine)
//   impact   a noise burst over damped resonant modes (suspension knocks, hits, backfires)
//   glass    a crack followed by scattered shards, each ringing with a few inharmonic partials
//   crash    a low thump, buckling panels (inharmonic bending modes with noise bursts), debris
//   sweep    band-passed noise gliding between two frequencies (blow-off)
// Every recipe reads "seconds", "seed" (default: derived from the name) and "peak" (largest
// magnitude, default 0.8); loops also read "fade" (cross-fade at the seam, s). Noise is
// seeded, so a description always renders the same samples. Periodic parts of loops use
// whole cycles over the loop, and noise parts are cross-faded, so loops have no seam.
#include <string>
#include <string_view>
#include <vector>

#include "tools/soundgen/SignalOps.h"
#include "tools/soundgen/SoundSpec.h"

namespace soundgen {

class SoundRecipes {
public:
    static const std::vector<std::string>& Kinds();
    // True for kinds that render loops.
    static bool Loops(std::string_view kind);
    // Renders `spec` at `sampleRate` (samples in -1..1). Empty, with `error` set, for an
    // unknown kind or an out-of-range parameter.
    static Signal Render(const SoundSpec& spec, int sampleRate, std::string& error);
};

} // namespace soundgen
