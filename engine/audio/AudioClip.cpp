/*
 * Turns WAV bytes into clips and shares them by content path. A load strips the ending to form a
 * key and looks in one map; only on a miss does it check the path, find and read the file and
 * decode it. A failed load is not remembered, so the next request tries again. The map owns the
 * clips, so callers get plain pointers that last until UnloadAll. The field codec at the end sends
 * content paths through the same load and hands other values to the general reference code.
 */
#include "engine/audio/AudioClip.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

constexpr std::string_view WavEnding = ".wav";
// Shared by the decoder and the constructor, so a rate that passes FromWav is never refused
// afterwards by the constructor.
constexpr int MaxSampleRate = 384000;

std::unordered_map<std::string, std::unique_ptr<AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips;
    return clips;
}

// The length test comes first, so the subtraction cannot wrap around when the text is shorter than
// the ending.
bool EndsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// "sounds/engine_low.wav" and "sounds/engine_low" name the same clip.
std::string WithoutEnding(std::string_view contentPath) {
    // Takes off one ending, matched by exact case: "a.wav.wav" becomes "a.wav", and "a.WAV" stays
    // as it is.
    if (EndsWith(contentPath, WavEnding)) contentPath.remove_suffix(WavEnding.size());
    return std::string(contentPath);
}

// Builds the little-endian value byte by byte, so it works at any alignment and on any host byte
// order; bytes 10 01 00 00 (hex) give 272. The caller must have checked that four bytes are there.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The array of five admits a four-character literal with its terminator, which is not compared.
bool IsId(const std::uint8_t* p, const char (&id)[5]) {
    return p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3];
}

void Report(std::string* failure, const std::string& file, const std::string& message) {
    // The text handed back leaves out the file name, which is why the clip field codec puts the
    // path in front itself.
    if (failure != nullptr) *failure = message;
    else Log::Error(file + ": " + message);
}

} // namespace

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || sampleRate > MaxSampleRate) {
        Log::Error("AudioClip: " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                   " Hz is not supported (1 or 2 channels, 1.." + std::to_string(MaxSampleRate) + " Hz)");
        // The members keep their zero defaults, which FrameCount and LengthSeconds test before
        // they divide.
        return;
    }
    // Seven stereo samples become 7 - 7 % 2 = 6, three whole frames; mono never loses any.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    _Samples = std::move(samples);
    _Channels = channels;
    _SampleRate = sampleRate;
}

// 66150 frames at 44100 Hz give 1.5 s. The division is done in double, and Length narrows the
// result.
double AudioClip::LengthSeconds() const {
    return _SampleRate > 0 ? static_cast<double>(FrameCount()) / _SampleRate : 0.0;
}

float AudioClip::Length() const { return static_cast<float>(LengthSeconds()); }

std::optional<std::filesystem::path> AudioClip::FindFile(std::string_view contentPath) {
    return Resources::FindFile(WithoutEnding(contentPath) + std::string(WavEnding));
}

// Walks the chunks that follow the 12-byte header and returns at the first "data" chunk, so later
// bytes are not looked at. The size stored in the RIFF header itself is not compared with the real
// one.
std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string& failure) {
    if (bytes.size() < 12 || !IsId(bytes.data(), "RIFF") || !IsId(bytes.data() + 8, "WAVE")) {
        failure = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    int channels = 0;
    int sampleRate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    // A chunk header takes 8 bytes; fewer left over at the end stop the walk without an error of
    // their own.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = ReadU32(chunk + 4);
        // The loop condition keeps this from going below zero. Sizes are compared with what
        // remains rather than added to `at`, so a huge declared size cannot overflow the test.
        const std::size_t available = bytes.size() - at - 8;
        if (IsId(chunk, "fmt ")) {
            if (size < 16 || size > available) {
                failure = "the \"fmt \" chunk is truncated";
                return nullptr;
            }
            const std::uint8_t* fmt = chunk + 8;
            std::uint16_t encoding = ReadU16(fmt);
            // Extensible headers carry the real encoding in the first two bytes of their GUID.
            if (encoding == 0xFFFE && size >= 40) encoding = ReadU16(fmt + 24);
            channels = ReadU16(fmt + 2);
            // Capped before the cast so that a rate above the int range does not turn negative;
            // 0xFFFFFFFF becomes 2147483647 and fails the range test below.
            sampleRate = static_cast<int>(std::min<std::uint32_t>(ReadU32(fmt + 4), 0x7fffffff));
            const int blockAlign = ReadU16(fmt + 12);
            const int bits = ReadU16(fmt + 14);
            if (encoding != 1 || bits != 16) {
                failure = "unsupported encoding (format " + std::to_string(encoding) + ", " + std::to_string(bits) +
                          " bits); only 16-bit PCM is supported";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                failure = std::to_string(channels) + " channels; only mono and stereo are supported";
                return nullptr;
            }
            if (sampleRate <= 0 || sampleRate > MaxSampleRate) {
                failure = "sample rate " + std::to_string(sampleRate) + " Hz is outside 1.." + std::to_string(MaxSampleRate);
                return nullptr;
            }
            // A frame is two bytes per channel, so mono must declare 2 and stereo 4.
            if (blockAlign != channels * 2) {
                failure = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                          " channels of 16 bits";
                return nullptr;
            }
            haveFormat = true;
        } else if (IsId(chunk, "data")) {
            if (!haveFormat) {
                failure = "the \"data\" chunk comes before any \"fmt \" chunk";
                return nullptr;
            }
            if (size > available) {
                failure = "the \"data\" chunk is truncated (" + std::to_string(size) + " bytes declared, " +
                          std::to_string(available) + " present)";
                return nullptr;
            }
            const std::uint8_t* data = chunk + 8;
            // An odd last byte is dropped: 7 bytes give 3 samples. Half a stereo frame left after
            // that is trimmed by the constructor.
            std::vector<std::int16_t> samples(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(ReadU16(data + 2 * i));
            }
            return std::make_unique<AudioClip>(std::move(samples), channels, sampleRate);
        } else if (size > available) {
            failure = "a chunk is truncated";
            return nullptr;
        }
        // Chunks are padded to an even size.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    failure = haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk";
    return nullptr;
}

AudioClip* AudioClip::Load(std::string_view contentPath, std::string* failure) {
    const std::string key = WithoutEnding(contentPath);
    auto& cache = Cache();
    // A hit skips the path check and the disk, so a file changed meanwhile is not seen until
    // UnloadAll empties the map.
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();

    const std::string file = key + std::string(WavEnding);
    if (!Resources::IsSafeContentPath(file)) {
        Report(failure, file, "content paths must be relative and stay inside the content folder");
        return nullptr;
    }
    const std::optional<std::filesystem::path> found = FindFile(key);
    if (!found) {
        Report(failure, file, "file not found in the content folders");
        return nullptr;
    }
    const std::optional<std::string> bytes = ContentFile::Read(*found);
    if (!bytes) {
        Report(failure, file, "file cannot be read");
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<AudioClip> clip =
        FromWav(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), reason);
    if (clip == nullptr) {
        Report(failure, file, reason);
        return nullptr;
    }
    // Set before the clip is shared. The key "sounds/engine_low" gives the name "engine_low".
    clip->Path = key;
    clip->Name = std::filesystem::path(key).filename().string();
    // Taken before the move, which empties `clip`; the object itself stays at its address even
    // when the map grows.
    AudioClip& ref = *clip;
    cache.emplace(key, std::move(clip));
    return &ref;
}

bool AudioClip::IsLoaded(std::string_view contentPath) { return Cache().contains(WithoutEnding(contentPath)); }

void AudioClip::UnloadAll() {
    // Destroying a clip marks it dead, so every Ref to it reads null.
    Cache().clear();
}

// A non-empty string that does not start with '#' is a content path, and one with a '#' further in
// is refused. On these errors `out` keeps the value it had.
void FieldCodec<Ref<AudioClip>>::Load(const Json& value, Ref<AudioClip>& out, LoadContext& context) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.front() != '#') {
            if (text.find('#') != std::string::npos) {
                context.Error("'" + text + "' is a sound; '#' cannot name a part of it");
                return;
            }
            std::string failure;
            AudioClip* clip = AudioClip::Load(text, &failure);
            if (clip == nullptr) {
                context.Error("cannot load '" + WithoutEnding(text) + ".wav': " + failure);
                return;
            }
            out = clip;
            return;
        }
    }
    Ref<AudioClip>* target = &out;
    // An object of another type makes the callback return false, with the field left unchanged.
    detail::ReadReference(value, [target](Object* object) {
        if (object == nullptr) {
            target->Reset();
            return true;
        }
        auto* clip = dynamic_cast<AudioClip*>(object);
        if (clip == nullptr) return false;
        *target = clip;
        return true;
    }, context);
}

Json FieldCodec<Ref<AudioClip>>::Save(const Ref<AudioClip>& value, SaveContext& context) {
    return detail::WriteReference(value.Get(), context);
}

} // namespace engine
