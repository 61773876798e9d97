#pragma once
// A sound: interleaved 16-bit PCM samples, mono or stereo, at a sample rate. Clips are
// immutable once made. They come from WAV files by content path ("sounds/engine_low" is the
// file "sounds/engine_low.wav" in the content folders) or from samples made in code.
//
// Clips load through AudioClip::Load, not Resources::Load (which reads JSON assets); a
// clip field in a scene or prefab ("Clip": "sounds/engine_low") loads the same way.
// Loaded clips are cached until UnloadAll; a Ref to an unloaded clip reads null.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/data/FieldCodec.h"

namespace engine {

class AudioClip : public Asset {
public:
    // An empty clip (no samples, length 0).
    AudioClip() = default;
    // `samples` interleaved by channel; `channels` 1 or 2, `sampleRate` 1..384000 Hz. Other
    // values give an empty clip and one error line. A trailing partial frame is dropped.
    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate);

    int Channels() const { return _Channels; }
    int SampleRate() const { return _SampleRate; }
    // Sample frames (one sample per channel each).
    std::size_t FrameCount() const { return _Channels > 0 ? _Samples.size() / static_cast<std::size_t>(_Channels) : 0; }
    // Duration in seconds.
    float Length() const;
    double LengthSeconds() const;
    const std::vector<std::int16_t>& Samples() const { return _Samples; }

    // The cached clip for a content path (".wav" optional), loading it on first use. Null
    // when the path is unsafe, the file is missing or it is not a 16-bit PCM WAV: one error
    // line "<path>.wav: <what went wrong>", or, with `failure` given, no line and the reason
    // written there instead.
    static AudioClip* Load(std::string_view contentPath, std::string* failure = nullptr);
    static bool IsLoaded(std::string_view contentPath);
    // Unloads every cached clip; their Refs read null.
    static void UnloadAll();

    // The WAV file behind a content path, searched in Resources::ContentFolders() order, or
    // nullopt. Paths are held to Resources::IsSafeContentPath; nothing is logged.
    static std::optional<std::filesystem::path> FindFile(std::string_view contentPath);
    // Decodes a WAV image (RIFF, "fmt " with PCM or extensible PCM, 16 bits, 1 or 2
    // channels, then "data"); null with the reason in `failure` when it is malformed.
    static std::unique_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string& failure);

private:
    std::vector<std::int16_t> _Samples;
    int _Channels = 0;
    int _SampleRate = 0;
};

// Clip fields read a content path as a WAV file; everything else (null, in-clone
// references) goes through the ordinary reference codec.
template <>
struct FieldCodec<Ref<AudioClip>> {
    static void Load(const Json& value, Ref<AudioClip>& out, LoadContext& context);
    static Json Save(const Ref<AudioClip>& value, SaveContext& context);
};

} // namespace engine
