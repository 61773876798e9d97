#include "tools/soundgen/SoundRecipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

#include "tools/soundgen/Biquad.h"
#include "tools/soundgen/Noise.h"

namespace soundgen {
namespace {

constexpr double Tau = 2.0 * std::numbers::pi;

std::uint64_t HashName(std::string_view name) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Format(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What every recipe needs: the sound's description, the rate, the length and the seeded noise.
struct Context {
    const SoundSpec& Spec;
    int Rate;
    std::size_t Frames;   // the finished length
    double Seconds;       // Frames / Rate exactly, so periodic parts can use whole cycles
    Noise Random;
    std::string& Error;

    Context(const SoundSpec& spec, int rate, double defaultSeconds, std::string& error)
        : Spec(spec), Rate(rate),
          Frames(static_cast<std::size_t>(std::max(1.0, std::round(spec.Number("seconds", defaultSeconds) * rate)))),
          Seconds(static_cast<double>(Frames) / rate),
          Random(static_cast<std::uint64_t>(spec.Number("seed", static_cast<double>(HashName(spec.Name) % 1000000007ULL)))),
          Error(error) {}

    double Get(std::string_view key, double fallback) const { return Spec.Number(key, fallback); }
    // A parameter that must lie in [low, high]; out of range sets the error.
    double Checked(std::string_view key, double fallback, double low, double high) const {
        const double value = Spec.Number(key, fallback);
        if (value < low || value > high) {
            Error = "'" + std::string(key) + "' must be within " + Format(low) + ".." + Format(high);
        }
        return std::clamp(value, low, high);
    }
    double Time(std::size_t i) const { return static_cast<double>(i) / Rate; }
    // The frequency nearest `hz` with a whole number (at least 1) of cycles over the sound.
    double WholeCycles(double hz) const { return std::max(1.0, std::round(hz * Seconds)) / Seconds; }
    std::size_t FadeFrames() const {
        const double fade = Checked("fade", 0.15, 0.005, 0.5 * Seconds);
        return static_cast<std::size_t>(std::round(fade * Rate));
    }
    double NyquistGuard() const { return 0.45 * Rate; }
};

// White noise through a filter, `frames` long, at unit RMS.
Signal FilteredNoise(Context& c, std::size_t frames, const std::function<void(Biquad&)>& design, int passes = 1) {
    Signal out(frames);
    std::vector<Biquad> filters(static_cast<std::size_t>(passes));
    for (Biquad& filter : filters) design(filter);
    for (double& x : out) {
        double v = c.Random.Bipolar();
        for (Biquad& filter : filters) v = filter.Process(v);
        x = v;
    }
    ToUnitRms(out);
    return out;
}

// A loop's noise part: rendered past the loop's end and cross-faded into its start.
Signal LoopedNoise(Context& c, const std::function<Signal(std::size_t)>& render) {
    const std::size_t fade = c.FadeFrames();
    Signal noise = render(c.Frames + fade);
    MakeLoop(noise, c.Frames, Fade::EqualPower);
    return noise;
}

void Finish(Context& c, Signal& signal, bool loop, double fadeOutSeconds = 0.05) {
    if (!loop) {
        // Start and end at silence.
        FadeEdges(signal, static_cast<std::size_t>(0.002 * c.Rate), static_cast<std::size_t>(fadeOutSeconds * c.Rate));
    }
    Normalize(signal, c.Checked("peak", 0.8, 0.01, 0.99));
}

// A sum of harmonics of a running phase (in cycles of the fundamental).
struct Harmonics {
    std::vector<double> Levels;
    std::vector<double> Phases;
    Harmonics(Context& c, std::vector<double> levels) : Levels(std::move(levels)) {
        double total = 0;
        for (double level : Levels) total += std::abs(level);
        for (double& level : Levels) level /= std::max(total, 1e-9);
        for (std::size_t k = 0; k < Levels.size(); ++k) Phases.push_back(c.Random.Uniform() * Tau);
    }
    double At(double cycles, double fundamental, double nyquist) const {
        double sum = 0;
        for (std::size_t k = 0; k < Levels.size(); ++k) {
            const double order = static_cast<double>(k + 1);
            if (order * fundamental >= nyquist) break;
            sum += Levels[k] * std::sin(Tau * order * cycles + Phases[k]);
        }
        return sum;
    }
};

// Runs a filter over a signal that repeats every `period.size()` samples: the filter settles
// on a first pass and the second pass is kept, so the result repeats just as exactly.
Signal FilterPeriodic(const Signal& period, const std::function<void(Biquad&)>& design, int passes = 1) {
    std::vector<Biquad> filters(static_cast<std::size_t>(passes));
    for (Biquad& filter : filters) design(filter);
    Signal out(period.size());
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < period.size(); ++i) {
            double v = period[i];
            for (Biquad& filter : filters) v = filter.Process(v);
            out[i] = v;
        }
    }
    return out;
}

// Adds `shape(seconds since the event)` at `when` (s) into a periodic signal, wrapping at its
// end, for as long as `length` (s).
template <class Shape>
void AddWrapped(Signal& period, int rate, double when, double length, double level, Shape shape) {
    const double start = when * rate;
    const auto first = static_cast<long long>(std::ceil(start));
    const auto count = static_cast<long long>(length * rate);
    const auto size = static_cast<long long>(period.size());
    for (long long n = 0; n < count; ++n) {
        const long long i = first + n;
        const double since = (static_cast<double>(i) - start) / rate;
        period[static_cast<std::size_t>(((i % size) + size) % size)] += level * shape(since);
    }
}

// An engine layer of a four-stroke engine at one speed: `cylinders` firings per engine cycle
// (a four-cylinder fires at twice the crank rate), each cylinder a little stronger or weaker
// than the others and every firing jittered in time and strength. Each firing sends a short
// pressure pulse into the exhaust (rich in upper partials, ringing in the pipe's resonance)
// and a burst of rasp noise; the intake roars in its own band. `load` (0..1) sets how hard
// the engine works: on load the pulses are sharper, the jitter, rasp and roar stronger.
// Little energy is left below `highpass`, which small speakers cannot play anyway.
Signal Engine(Context& c) {
    const auto cylinders = static_cast<int>(c.Checked("cylinders", 4, 1, 12));
    // Whole engine cycles over the loop, so the cylinder pattern repeats with it.
    const double cycle = c.WholeCycles(c.Checked("firing", 40, 5, 2000) / cylinders);
    const double firing = cycle * cylinders;
    const double load = c.Checked("load", 1, 0, 1);
    const double jitter = c.Checked("jitter", 0.008, 0, 0.3) * (0.5 + 0.5 * load);
    const double rough = c.Checked("rough", 0.25, 0, 0.9) * (0.6 + 0.4 * load);
    std::vector<double> uneven = c.Spec.Numbers("cylinderlevels", {1, 0.84, 1.1, 0.92});
    const double pulse = c.Checked("pulse", 0.0006, 0.00005, 0.02) * (1.6 - 0.6 * load);
    const double pulseLevel = c.Checked("pulselevel", 1, 0, 10);
    const double exhaust = c.Checked("exhaust", 700, 40, c.NyquistGuard());
    const double exhaustQ = c.Checked("exhaustq", 2.5, 0.3, 30);
    const double exhaustLevel = c.Checked("exhaustlevel", 1, 0, 10);
    const double rasp = c.Checked("rasp", 0.9, 0, 10) * (0.3 + 0.7 * load);
    const double raspCut = c.Checked("raspcut", 1200, 40, c.NyquistGuard());
    const double raspTop = c.Checked("rasptop", 4500, raspCut, c.NyquistGuard());
    const double raspDecay = c.Checked("raspdecay", 0.25, 0.02, 1); // share of a firing period
    // The gas rushing through the pipe: noise in the pipe's resonance, loud with each firing.
    const double exhaustNoise = c.Checked("exhaustnoise", 0.5, 0, 10) * (0.4 + 0.6 * load);
    const double intake = c.Checked("intake", 1400, 40, c.NyquistGuard());
    const double intakeQ = c.Checked("intakeq", 1.5, 0.3, 30);
    const double intakeLevel = c.Checked("intakelevel", 0.5, 0, 10) * (0.35 + 0.65 * load);
    const double highpass = c.Checked("highpass", 160, 10, c.NyquistGuard());
    const double wobble = c.Checked("wobble", 0.04, 0, 0.9);
    const double wobbleRate = c.WholeCycles(c.Checked("wobblerate", 1.3, 0.01, 20));
    for (double level : uneven) {
        if (level < 0 || level > 4) c.Error = "'cylinderlevels' must lie within 0..4";
    }
    if (uneven.empty()) uneven = {1};

    // The firings of one loop; the loop then repeats them exactly.
    const auto firings = static_cast<std::size_t>(std::llround(firing * c.Seconds));
    const double period = 1.0 / firing;
    Signal pulses(c.Frames, 0.0);   // pressure pulses into the exhaust
    Signal envelope(c.Frames, 0.0); // the combustion's loudness, for the noise parts
    for (std::size_t k = 0; k < firings; ++k) {
        // Half a period in, so the loop's seam falls between two firings.
        const double when = (static_cast<double>(k) + 0.5 + jitter * c.Random.Bipolar()) * period;
        const double strength = uneven[k % uneven.size()] * (1.0 + rough * c.Random.Bipolar());
        // A pulse with a sharp front and a short tail, peaking at `pulse` seconds.
        AddWrapped(pulses, c.Rate, when, 12 * pulse, strength,
                   [&](double t) { return (t / pulse) * std::exp(1.0 - t / pulse); });
        AddWrapped(envelope, c.Rate, when, 4 * raspDecay * period, strength,
                   [&](double t) { return std::exp(-t / (raspDecay * period)); });
    }
    Signal noise(c.Frames);
    for (double& x : noise) x = c.Random.Bipolar();

    Signal body = FilterPeriodic(pulses, [&](Biquad& f) { f.SetHighPass(highpass, 0.707, c.Rate); }, 2);
    Signal pipe = FilterPeriodic(pulses, [&](Biquad& f) { f.SetBandPass(exhaust, exhaustQ, c.Rate); });
    // Rasp is a band, not a hiss: the pipe does not pass much above a few kHz.
    Signal raspNoise = FilterPeriodic(FilterPeriodic(noise, [&](Biquad& f) { f.SetHighPass(raspCut, 0.707, c.Rate); }),
                                      [&](Biquad& f) { f.SetLowPass(raspTop, 0.707, c.Rate); });
    for (std::size_t i = 0; i < c.Frames; ++i) raspNoise[i] *= envelope[i];
    Signal roar = FilterPeriodic(noise, [&](Biquad& f) { f.SetBandPass(intake, intakeQ, c.Rate); }, 2);
    Signal gas = FilterPeriodic(noise, [&](Biquad& f) { f.SetBandPass(exhaust, exhaustQ, c.Rate); });
    for (std::size_t i = 0; i < c.Frames; ++i) gas[i] *= envelope[i];
    double meanEnvelope = 0;
    for (double e : envelope) meanEnvelope += e / static_cast<double>(c.Frames);
    // The intake breathes with the firings, but never falls silent between them.
    for (std::size_t i = 0; i < c.Frames; ++i) roar[i] *= 0.6 + 0.4 * envelope[i] / std::max(meanEnvelope, 1e-9);
    for (Signal* part : {&body, &pipe, &raspNoise, &roar, &gas}) ToUnitRms(*part);

    Signal out(c.Frames);
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double mix = pulseLevel * body[i] + exhaustLevel * pipe[i] + exhaustNoise * gas[i] + rasp * raspNoise[i] +
                           intakeLevel * roar[i];
        out[i] = mix * (1.0 + wobble * std::sin(Tau * wobbleRate * c.Time(i)));
    }
    Finish(c, out, true);
    return out;
}

// A crash: a low thump of the body, a run of buckling panels (each a set of inharmonic
// bending modes that die out fast, struck with a burst of noise) spread over the first part
// of a second, and the rattle of falling debris after it.
Signal Crash(Context& c) {
    // Frequency ratios of the bending modes of a free bar: far from a harmonic series.
    constexpr double Bending[] = {1.0, 2.756, 5.404, 8.933, 13.345, 18.638};
    const double thump = c.Checked("thump", 1, 0, 10);
    const double thumpHz = c.Checked("thumphz", 65, 20, 400);
    const double thumpDecay = c.Checked("thumpdecay", 0.12, 0.01, 2);
    const double crunch = c.Checked("crunch", 1, 0, 10);
    const auto events = static_cast<int>(c.Checked("events", 14, 1, 200));
    const double spread = c.Checked("spread", 0.12, 0.001, 5);
    const double low = c.Checked("low", 250, 40, c.NyquistGuard());
    const double high = c.Checked("high", 1400, low, c.NyquistGuard());
    const double partialDecay = c.Checked("partialdecay", 0.06, 0.002, 2);
    const double burst = c.Checked("burst", 0.8, 0, 10);
    const double burstCut = c.Checked("burstcut", 1500, 20, c.NyquistGuard());
    const double burstDecay = c.Checked("burstdecay", 0.01, 0.0005, 1);
    const double debris = c.Checked("debris", 0.3, 0, 10);
    const double debrisRate = c.Checked("debrisrate", 60, 0, 5000);
    const double debrisTime = c.Checked("debristime", 0.4, 0.01, 10);
    const double drive = c.Checked("drive", 3, 0, 20);

    Signal thud(c.Frames, 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double t = c.Time(i);
        // The body gives and the pitch sags as the energy goes.
        phase += thumpHz * (1.0 + 0.6 * std::exp(-t / 0.015)) / c.Rate;
        thud[i] = std::sin(Tau * phase) * std::min(1.0, t / 0.002) * std::exp(-t / thumpDecay);
    }

    Signal metal(c.Frames, 0.0);
    Signal bursts(c.Frames, 0.0);
    const Signal hiss = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetHighPass(burstCut, 0.707, c.Rate); });
    const double latest = std::max(0.0, c.Seconds - 0.1);
    for (int e = 0; e < events; ++e) {
        // Most panels give at once, a few follow.
        const double when = e == 0 ? 0.0 : std::min(latest, -spread * std::log(1.0 - c.Random.Uniform()));
        const double strength = (0.4 + 0.6 * c.Random.Uniform()) * std::exp(-when / (3 * spread));
        const double base = low * std::pow(high / low, c.Random.Uniform());
        const auto first = static_cast<std::size_t>(when * c.Rate);
        for (std::size_t m = 0; m < std::size(Bending); ++m) {
            const double frequency = base * Bending[m] * (1.0 + 0.03 * c.Random.Bipolar());
            if (frequency >= c.NyquistGuard()) break;
            const double level = strength * (0.5 + 0.5 * c.Random.Uniform()) / std::sqrt(Bending[m]);
            // Higher modes lose their energy faster.
            const double decay = partialDecay * c.Random.Range(0.6, 1.4) / std::sqrt(Bending[m]);
            const double start = c.Random.Uniform();
            const auto last = std::min(c.Frames, first + static_cast<std::size_t>(6 * decay * c.Rate));
            for (std::size_t i = first; i < last; ++i) {
                const double t = static_cast<double>(i - first) / c.Rate;
                metal[i] += level * std::sin(Tau * (frequency * t + start)) * std::exp(-t / decay);
            }
        }
        const auto last = std::min(c.Frames, first + static_cast<std::size_t>(6 * burstDecay * c.Rate));
        for (std::size_t i = first; i < last; ++i) {
            bursts[i] += strength * hiss[i] * std::exp(-static_cast<double>(i - first) / c.Rate / burstDecay);
        }
    }

    // Debris: clicks at a rate that dies away, each a tiny ring of its own pitch.
    Signal rattle(c.Frames, 0.0);
    if (debris > 0 && debrisRate > 0) {
        for (std::size_t i = 0; i < c.Frames; ++i) {
            const double t = c.Time(i);
            if (c.Random.Uniform() >= debrisRate * std::exp(-t / debrisTime) / c.Rate) continue;
            const double frequency = 1500 * std::pow(4.0, c.Random.Uniform());
            const double level = 0.3 + 0.7 * c.Random.Uniform();
            const auto last = std::min(c.Frames, i + static_cast<std::size_t>(0.02 * c.Rate));
            for (std::size_t j = i; j < last; ++j) {
                const double since = static_cast<double>(j - i) / c.Rate;
                if (frequency < c.NyquistGuard()) rattle[j] += level * std::sin(Tau * frequency * since) * std::exp(-since / 0.004);
            }
        }
    }
    for (Signal* part : {&thud, &metal, &bursts, &rattle}) ToUnitRms(*part);
    Signal out(c.Frames);
    for (std::size_t i = 0; i < c.Frames; ++i) {
        out[i] = thump * thud[i] + crunch * metal[i] + burst * bursts[i] + debris * rattle[i];
    }
    if (drive > 0) {
        // Saturated like a close, loud hit: the peaks are rounded off, so the crash is loud
        // for its peak level and stands out of the driving sound.
        Normalize(out, 1.0);
        for (double& x : out) x = std::tanh(drive * x) / std::tanh(drive);
    }
    Finish(c, out, false, std::min(0.15, 0.3 * c.Seconds));
    return out;
}

// The firings of an engine whose speed changes (starting, stopping), voiced like the engine
// layers: a pulse each time the firing phase passes a whole cycle, uneven by cylinder and a
// little random, through a high-pass and the exhaust's resonance, with a burst of rasp noise.
struct FiringVoice {
    Context& C;
    double Width;      // s, the pulse's rise
    double Rasp;       // level of the rasp bursts
    Biquad Body1, Body2, Pipe, RaspBand;
    double LastCycle = 0;
    double Since = 1e9; // s since the last firing
    double Strength = 0;
    std::size_t Count = 0;

    FiringVoice(Context& c, double width, double exhaust, double rasp) : C(c), Width(width), Rasp(rasp) {
        Body1.SetHighPass(180, 0.707, c.Rate);
        Body2.SetHighPass(180, 0.707, c.Rate);
        Pipe.SetBandPass(exhaust, 3, c.Rate);
        RaspBand.SetHighPass(1200, 0.707, c.Rate);
    }
    // The next sample at `cycles` firing cycles run so far.
    double Next(double cycles) {
        constexpr double Uneven[] = {1, 0.84, 1.1, 0.92};
        if (std::floor(cycles) > LastCycle) {
            LastCycle = std::floor(cycles);
            Since = 0;
            Strength = Uneven[Count++ % std::size(Uneven)] * (1.0 + 0.2 * C.Random.Bipolar());
        } else {
            Since += 1.0 / C.Rate;
        }
        const double pulse = Strength * (Since / Width) * std::exp(1.0 - Since / Width);
        const double rasp = Rasp * Strength * std::exp(-Since / 0.004) * RaspBand.Process(C.Random.Bipolar());
        return Body2.Process(Body1.Process(pulse)) + 0.5 * Pipe.Process(pulse) + 0.3 * rasp;
    }
};

Signal Start(Context& c) {
    const double crank = c.Checked("crank", 0.9, 0.1, c.Seconds * 0.8);
    const double crankRate = c.Checked("crankrate", 7, 1, 40);
    const double starter = c.Checked("starter", 190, 40, 2000);
    const double idle = c.Checked("idle", 30, 5, 400);
    const double flare = c.Checked("flare", 60, idle, 800);
    const double noiseLevel = c.Checked("noise", 0.3, 0, 4);
    const Harmonics motor(c, {1, 0.5, 0.3, 0.2});
    const Signal grind = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetBandPass(starter * 4, 1.2, c.Rate); });
    FiringVoice firings(c, c.Checked("pulse", 0.0005, 0.00005, 0.02), c.Checked("exhaust", 520, 40, c.NyquistGuard()),
                        noiseLevel);

    constexpr double rise = 0.35; // s from the first firing to the flare's top
    const double topSpeed = crankRate + (flare - crankRate) * (1 - std::exp(-rise / 0.12));
    Signal out(c.Frames);
    double motorPhase = 0;
    double enginePhase = 0;
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double t = c.Time(i);
        // The starter motor: a whine pulsing with each compression, released as the engine catches.
        const double release = std::clamp(1.0 - (t - crank) / 0.15, 0.0, 1.0);
        const double compression = 0.35 + 0.65 * std::pow(0.5 + 0.5 * std::sin(Tau * crankRate * t), 2);
        motorPhase += starter * (0.9 + 0.1 * compression) / c.Rate;
        const double starterPart =
            release * compression * (0.7 * motor.At(motorPhase, starter, c.NyquistGuard()) + 0.15 * grind[i]);
        double enginePart = 0;
        if (t >= crank) {
            const double since = t - crank;
            const double speed = since < rise ? crankRate + (flare - crankRate) * (1 - std::exp(-since / 0.12))
                                              : idle + (topSpeed - idle) * std::exp(-(since - rise) / 0.45);
            enginePhase += speed / c.Rate;
            const double swell = std::min(1.0, since / 0.08) * (1.0 + 0.3 * std::exp(-std::pow(since - rise, 2) / 0.02));
            enginePart = swell * firings.Next(enginePhase);
        }
        out[i] = 0.6 * starterPart + enginePart;
    }
    Finish(c, out, false, c.Checked("fadeout", 0.3, 0.01, c.Seconds * 0.5));
    return out;
}

Signal Stop(Context& c) {
    const double idle = c.Checked("idle", 30, 5, 400);
    const double decay = c.Checked("decay", 0.45, 0.05, 5);
    const double noiseLevel = c.Checked("noise", 0.25, 0, 4);
    const double shakeAt = c.Checked("shake", 0.7, 0, 1) * c.Seconds;
    const double shakeLevel = c.Checked("shakelevel", 0.5, 0, 4);
    FiringVoice firings(c, c.Checked("pulse", 0.0005, 0.00005, 0.02), c.Checked("exhaust", 520, 40, c.NyquistGuard()),
                        noiseLevel);
    const Signal rattle = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetBandPass(400, 1.0, c.Rate); });

    Signal out(c.Frames);
    double phase = 0;
    double shakePhase = 0;
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double t = c.Time(i);
        const double speed = idle * std::exp(-t / decay);
        phase += speed / c.Rate;
        const double level = std::exp(-t / (decay * 1.3));
        double part = level * firings.Next(phase);
        if (t >= shakeAt) {
            // The block rocks on its mounts once as it stops and everything on it rattles.
            const double since = t - shakeAt;
            shakePhase += 55.0 / c.Rate;
            part += shakeLevel * std::exp(-since / 0.09) * (0.3 * std::sin(Tau * shakePhase) + rattle[i]);
        }
        out[i] = part;
    }
    Finish(c, out, false, 0.15);
    return out;
}

Signal Texture(Context& c) {
    const double rumble = c.Checked("rumble", 0, 0, 10);
    const double rumbleCut = c.Checked("rumblecut", 150, 10, c.NyquistGuard());
    const double band = c.Checked("band", 0, 0, 10);
    const double bandCentre = c.Checked("bandcentre", 800, 20, c.NyquistGuard());
    const double bandQ = c.Checked("bandq", 1.5, 0.1, 50);
    const double wander = c.Checked("wander", 0, 0, 0.9);
    const double wanderRate = c.WholeCycles(c.Checked("wanderrate", 0.6, 0.01, 40));
    const double hiss = c.Checked("hiss", 0, 0, 10);
    const double hissCut = c.Checked("hisscut", 3000, 20, c.NyquistGuard());
    const double grit = c.Checked("grit", 0, 0, 10);
    const double gritRate = c.Checked("gritrate", 40, 0.1, 5000);
    const double gritCentre = c.Checked("gritcentre", 2000, 20, c.NyquistGuard());
    const double gritDecay = c.Checked("gritdecay", 0.003, 0.0002, 0.1);
    const double squeal = c.Checked("squeal", 0, 0, 10);
    const double tone = c.WholeCycles(c.Checked("tone", 1000, 20, c.NyquistGuard()));
    const std::vector<double> overtones = c.Spec.Numbers("overtones", {1, 0.3, 0.1});
    const double vibrato = c.WholeCycles(c.Checked("vibrato", 6, 0.01, 50));
    const double vibratoDepth = c.Checked("vibratodepth", 0.01, 0, 0.2);
    const double swell = c.Checked("swell", 0, 0, 0.95);
    const double swellRate = c.WholeCycles(c.Checked("swellrate", 0.7, 0.01, 40));

    if (rumble + band + hiss + grit + squeal <= 0) {
        c.Error = "a texture needs at least one part (rumble, band, hiss, grit or squeal)";
        return {};
    }
    Signal out(c.Frames, 0.0);
    const auto add = [&](const Signal& part, double level) {
        for (std::size_t i = 0; i < c.Frames; ++i) out[i] += level * part[i];
    };
    if (rumble > 0) {
        add(LoopedNoise(c, [&](std::size_t n) {
                return FilteredNoise(c, n, [&](Biquad& f) { f.SetLowPass(rumbleCut, 0.707, c.Rate); }, 2);
            }), rumble);
    }
    if (band > 0) {
        add(LoopedNoise(c, [&](std::size_t n) {
                // The centre wanders with a period that divides the loop, so both ends match.
                Signal s(n);
                Biquad filter;
                for (std::size_t i = 0; i < n; ++i) {
                    filter.SetBandPass(bandCentre * (1.0 + wander * std::sin(Tau * wanderRate * c.Time(i))), bandQ, c.Rate);
                    s[i] = filter.Process(c.Random.Bipolar());
                }
                ToUnitRms(s);
                return s;
            }), band);
    }
    if (hiss > 0) {
        add(LoopedNoise(c, [&](std::size_t n) {
                return FilteredNoise(c, n, [&](Biquad& f) { f.SetHighPass(hissCut, 0.707, c.Rate); });
            }), hiss);
    }
    if (grit > 0) {
        add(LoopedNoise(c, [&](std::size_t n) {
                // Stones and crumbs: random clicks, each a short ring of band noise.
                Signal clicks(n, 0.0);
                const double chance = gritRate / c.Rate;
                double envelope = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (c.Random.Uniform() < chance) envelope = 0.3 + 0.7 * c.Random.Uniform();
                    clicks[i] = envelope * c.Random.Bipolar();
                    envelope *= std::exp(-1.0 / (gritDecay * c.Rate));
                }
                Biquad filter;
                filter.SetBandPass(gritCentre, 0.8, c.Rate);
                for (double& x : clicks) x = filter.Process(x);
                ToUnitRms(clicks);
                return clicks;
            }), grit);
    }
    if (squeal > 0) {
        // Phase-modulated, so the vibrato repeats exactly with the loop.
        const double modulation = vibratoDepth * tone / vibrato;
        const Harmonics partials(c, overtones);
        Signal s(c.Frames);
        for (std::size_t i = 0; i < c.Frames; ++i) {
            const double t = c.Time(i);
            const double cycles = tone * t + modulation * std::sin(Tau * vibrato * t) / Tau;
            s[i] = partials.At(cycles, tone, c.NyquistGuard());
        }
        ToUnitRms(s);
        add(s, squeal);
    }
    for (std::size_t i = 0; i < c.Frames; ++i) out[i] *= 1.0 + swell * std::sin(Tau * swellRate * c.Time(i));
    Finish(c, out, true);
    return out;
}

Signal Impact(Context& c) {
    const double burst = c.Checked("burst", 1, 0, 10);
    const double burstCut = c.Checked("burstcut", 3000, 20, c.NyquistGuard());
    const double burstDecay = c.Checked("burstdecay", 0.01, 0.0005, 2);
    const std::vector<double> modes = c.Spec.Numbers("modes", {90});
    std::vector<double> decays = c.Spec.Numbers("modedecay", {0.08});
    std::vector<double> levels = c.Spec.Numbers("modelevels", {});
    const double body = c.Checked("body", 1, 0, 10);
    const double drop = c.Checked("drop", 0.3, 0, 4);
    const double dropTime = c.Checked("droptime", 0.02, 0.001, 1);
    const double spread = c.Checked("spread", 0.02, 0, 0.5);
    const double attack = c.Checked("attack", 0.001, 0.0001, 0.1);
    for (double mode : modes) {
        if (mode <= 0 || mode >= c.NyquistGuard()) c.Error = "'modes' must lie between 0 Hz and 0.45 of the sample rate";
    }
    for (double decay : decays) {
        if (decay <= 0) c.Error = "'modedecay' must be positive";
    }
    if (decays.empty()) decays = {0.08};
    levels.resize(modes.size(), -1);
    std::vector<double> frequencies;
    for (std::size_t m = 0; m < modes.size(); ++m) {
        // Later modes are quieter unless a level is given.
        if (levels[m] < 0) levels[m] = 1.0 / std::sqrt(static_cast<double>(m + 1));
        frequencies.push_back(modes[m] * (1.0 + spread * c.Random.Bipolar()));
    }
    const Signal noise = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetLowPass(burstCut, 0.707, c.Rate); }, 2);

    Signal out(c.Frames);
    std::vector<double> phases(modes.size());
    for (double& phase : phases) phase = c.Random.Uniform();
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double t = c.Time(i);
        const double onset = std::min(1.0, t / attack);
        double sum = burst * noise[i] * std::exp(-t / burstDecay);
        const double bend = 1.0 + drop * std::exp(-t / dropTime);
        for (std::size_t m = 0; m < modes.size(); ++m) {
            phases[m] += frequencies[m] * bend / c.Rate;
            const double decay = decays[std::min(m, decays.size() - 1)];
            sum += body * levels[m] * std::sin(Tau * phases[m]) * std::exp(-t / decay);
        }
        out[i] = onset * sum;
    }
    Finish(c, out, false, std::min(0.1, 0.3 * c.Seconds));
    return out;
}

Signal Glass(Context& c) {
    const double crack = c.Checked("crack", 1, 0, 10);
    const double crackDecay = c.Checked("crackdecay", 0.025, 0.001, 1);
    const double crackCut = c.Checked("crackcut", 1500, 20, c.NyquistGuard());
    const auto pieces = static_cast<int>(c.Checked("pieces", 40, 0, 2000));
    const double low = c.Checked("low", 2000, 100, c.NyquistGuard());
    const double high = c.Checked("high", 7000, low, c.NyquistGuard());
    const double pieceDecay = c.Checked("piecedecay", 0.04, 0.002, 2);
    const double scatter = c.Checked("scatter", 0.25, 0.01, 10);
    const double tinkle = c.Checked("tinkle", 0.8, 0, 10);
    const auto partials = static_cast<int>(c.Checked("partials", 2, 1, 12));
    const Signal noise = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetHighPass(crackCut, 0.707, c.Rate); });

    Signal out(c.Frames, 0.0);
    for (std::size_t i = 0; i < c.Frames; ++i) out[i] = crack * noise[i] * std::exp(-c.Time(i) / crackDecay);
    const double latest = std::max(0.0, c.Seconds - 0.15);
    for (int p = 0; p < pieces; ++p) {
        // Shards land early more often than late, and ring with two inharmonic partials.
        const double when = std::min(latest, -scatter * std::log(1.0 - c.Random.Uniform()));
        const double level = tinkle * (0.4 + 0.6 * c.Random.Uniform()) * std::exp(-when / (2 * scatter));
        const double frequency = low * std::pow(high / low, c.Random.Uniform());
        const double decay = pieceDecay * c.Random.Range(0.5, 1.5);
        const auto first = static_cast<std::size_t>(when * c.Rate);
        const auto last = std::min(c.Frames, first + static_cast<std::size_t>(6 * decay * c.Rate));
        const double phase = c.Random.Uniform();
        // The second partial sits at 2.76 times the first; any further ones fall at random
        // between, each quieter and shorter than the one before.
        double ratios[12] = {1.0, 2.76};
        for (int m = 2; m < partials; ++m) ratios[m] = c.Random.Range(1.3, 4.5);
        for (std::size_t i = first; i < last; ++i) {
            const double t = static_cast<double>(i - first) / c.Rate;
            double ring = std::sin(Tau * (frequency * t + phase));
            for (int m = 1; m < partials; ++m) {
                if (ratios[m] * frequency >= c.NyquistGuard()) continue;
                ring += 0.4 / m * std::sin(Tau * ratios[m] * frequency * t) * std::exp(-t * m / decay);
            }
            out[i] += level * std::min(1.0, t * 2000) * ring * std::exp(-t / decay);
        }
    }
    Finish(c, out, false, 0.1);
    return out;
}

Signal Sweep(Context& c) {
    const double from = c.Checked("from", 2500, 20, c.NyquistGuard());
    const double to = c.Checked("to", 600, 20, c.NyquistGuard());
    const double q = c.Checked("q", 2.5, 0.1, 50);
    const double attack = c.Checked("attack", 0.015, 0.0005, 1);
    const double decay = c.Checked("decay", 0.25, 0.01, 5);
    const double flutter = c.Checked("flutter", 0, 0, 200);
    const double flutterDepth = c.Checked("flutterdepth", 0.5, 0, 1);
    const double hiss = c.Checked("hiss", 0.2, 0, 10);
    const Signal air = FilteredNoise(c, c.Frames, [&](Biquad& f) { f.SetHighPass(4000, 0.707, c.Rate); });

    Signal band(c.Frames);
    Biquad filter;
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double progress = c.Time(i) / c.Seconds;
        filter.SetBandPass(from * std::pow(to / from, progress), q, c.Rate);
        band[i] = filter.Process(c.Random.Bipolar());
    }
    ToUnitRms(band);
    Signal out(c.Frames);
    for (std::size_t i = 0; i < c.Frames; ++i) {
        const double t = c.Time(i);
        const double envelope = std::min(1.0, t / attack) * std::exp(-std::max(0.0, t - attack) / decay);
        const double flap = 1.0 - flutterDepth * (0.5 + 0.5 * std::sin(Tau * flutter * t));
        out[i] = envelope * (flutter > 0 ? flap : 1.0) * (band[i] + hiss * air[i]);
    }
    Finish(c, out, false, 0.1);
    return out;
}

struct Recipe {
    std::string Kind;
    bool Loop;
    double DefaultSeconds;
    Signal (*Render)(Context&);
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"engine", true, 2.0, Engine},   {"start", false, 2.4, Start},   {"stop", false, 1.6, Stop},
        {"texture", true, 1.6, Texture}, {"impact", false, 0.4, Impact}, {"glass", false, 1.4, Glass},
        {"sweep", false, 0.8, Sweep},    {"crash", false, 1.2, Crash},
    };
    return recipes;
}

const Recipe* FindRecipe(std::string_view kind) {
    for (const Recipe& recipe : Recipes()) {
        if (recipe.Kind == kind) return &recipe;
    }
    return nullptr;
}

} // namespace

const std::vector<std::string>& SoundRecipes::Kinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> names;
        for (const Recipe& recipe : Recipes()) names.push_back(recipe.Kind);
        return names;
    }();
    return kinds;
}

bool SoundRecipes::Loops(std::string_view kind) {
    const Recipe* recipe = FindRecipe(kind);
    return recipe != nullptr && recipe->Loop;
}

Signal SoundRecipes::Render(const SoundSpec& spec, int sampleRate, std::string& error) {
    error.clear();
    const Recipe* recipe = FindRecipe(spec.Kind);
    if (recipe == nullptr) {
        std::string known;
        for (const std::string& kind : Kinds()) known += (known.empty() ? "" : ", ") + kind;
        error = "unknown kind '" + spec.Kind + "' (known: " + known + ")";
        return {};
    }
    const double seconds = spec.Number("seconds", recipe->DefaultSeconds);
    if (!(seconds > 0.01 && seconds <= 30)) {
        error = "'seconds' must be within 0.01..30";
        return {};
    }
    Context context(spec, sampleRate, recipe->DefaultSeconds, error);
    Signal samples = recipe->Render(context);
    if (!error.empty()) return {};
    return samples;
}

} // namespace soundgen
