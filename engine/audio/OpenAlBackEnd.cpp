/*
 * Plays voices through OpenAL, with one uploaded buffer per clip shared by its voices and one
 * source per voice slot. Start uploads the clip if needed, takes a free slot or adds one, and
 * counts a user on the buffer; Apply and Seek act on that slot until Stop frees it and drops the
 * count. Collect deletes the buffers of dead clips once no slot uses them. The current context is
 * shared state outside this object, so it is set before AL calls are made.
 */
#include "engine/audio/OpenAlBackEnd.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

// Owns what OpenAL hands out. The factories fill it step by step and an early return destroys it
// half filled, so the destructor tests context and device separately.
struct OpenAlBackEnd::State {
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    bool Loopback = false;
    int Rate = 0;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;

    struct Buffer {
        std::shared_ptr<LifeToken> Life; // kept so the key cannot be reused by a new clip
        ALuint Id = 0;
        // Slots that have this buffer attached. OpenAL refuses to delete a buffer while a source
        // still holds it.
        int Users = 0;
    };
    std::unordered_map<const LifeToken*, Buffer> Buffers;

    struct Voice {
        ALuint Source = 0;
        const LifeToken* Clip = nullptr; // null while the slot is free
        AudioVoiceOutput Last;
        bool Played = false; // alSourcePlay ran at least once since Start
    };
    std::vector<Voice> Voices; // voice id = index + 1; free slots keep their source for reuse
    std::vector<int> FreeIds;
    bool WarnedFull = false;

    // Every AL call goes to the current context, and several systems may coexist (tests).
    void MakeCurrent() const {
        if (alcGetCurrentContext() != Context) alcMakeContextCurrent(Context);
    }
    // Gives null for 0, for an id out of range and for a freed slot, so the 0 that Start returns
    // for a silent voice can be passed around. The pointer holds only until Voices grows.
    Voice* Find(int id) {
        if (id <= 0 || static_cast<std::size_t>(id) > Voices.size()) return nullptr;
        Voice& voice = Voices[static_cast<std::size_t>(id) - 1];
        return voice.Clip != nullptr ? &voice : nullptr;
    }

    ~State() {
        if (Context != nullptr) {
            MakeCurrent();
            // Sources go before buffers, which cannot be deleted while attached. Free slots are
            // included, since they keep their source.
            for (Voice& voice : Voices) {
                alSourceStop(voice.Source);
                alSourcei(voice.Source, AL_BUFFER, 0);
                alDeleteSources(1, &voice.Source);
            }
            for (auto& [key, buffer] : Buffers) alDeleteBuffers(1, &buffer.Id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(Context);
        }
        if (Device != nullptr) alcCloseDevice(Device);
    }
};

namespace {

// Engine axes are left-handed with +z forward; OpenAL's listener looks down -z.
void SetDirection(ALuint source, const glm::vec3& direction) {
    // A voice straight ahead, (0, 0, 1), is passed as (0, 0, -1).
    alSource3f(source, AL_POSITION, direction.x, direction.y, -direction.z);
}

void ApplyAll(ALuint source, const AudioVoiceOutput& output) {
    alSourcef(source, AL_GAIN, output.Gain);
    // OpenAL takes only pitches above 0. A voice held at 0 leaves the source's value alone and is
    // kept from playing by Start and Apply instead.
    if (output.Pitch > 0) alSourcef(source, AL_PITCH, output.Pitch);
    alSourcei(source, AL_LOOPING, output.Loop ? AL_TRUE : AL_FALSE);
    SetDirection(source, output.Direction);
}

} // namespace

OpenAlBackEnd::OpenAlBackEnd(std::unique_ptr<State> state) : _State(std::move(state)) {}
// Defined here because deleting State through the unique_ptr needs its full definition.
OpenAlBackEnd::~OpenAlBackEnd() = default;

std::unique_ptr<OpenAlBackEnd> OpenAlBackEnd::OpenDevice(const std::string& name, std::string& failure) {
    auto state = std::make_unique<State>();
    state->Device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (state->Device == nullptr) {
        failure = name.empty() ? "the default output device cannot be opened" : "the output device '" + name + "' cannot be opened";
        return nullptr;
    }
    state->Context = alcCreateContext(state->Device, nullptr);
    if (state->Context == nullptr) {
        failure = "the output device has no usable context";
        return nullptr;
    }
    ALCint rate = 0;
    alcGetIntegerv(state->Device, ALC_FREQUENCY, 1, &rate);
    state->Rate = rate;
    return std::unique_ptr<OpenAlBackEnd>(new OpenAlBackEnd(std::move(state)));
}

std::unique_ptr<OpenAlBackEnd> OpenAlBackEnd::OpenLoopback(int sampleRate, std::string& failure) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        failure = "OpenAL has no loopback rendering (ALC_SOFT_loopback)";
        return nullptr;
    }
    // Extension functions have to be looked up at run time; the null device is used because none
    // is open yet.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto state = std::make_unique<State>();
    state->Loopback = true;
    state->Rate = sampleRate;
    state->RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || supported == nullptr || state->RenderSamples == nullptr) {
        failure = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    state->Device = open(nullptr);
    if (state->Device == nullptr) {
        failure = "the loopback device cannot be opened";
        return nullptr;
    }
    // Asked before the context is made, so that an unsupported rate is reported as such and not as
    // a general context failure.
    if (supported(state->Device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        failure = "the loopback device cannot mix stereo floats at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                      ALC_FREQUENCY, sampleRate};
    // Plain stereo panning: head-related filtering would make channel levels depend on the
    // library's data files.
    if (alcIsExtensionPresent(state->Device, "ALC_SOFT_HRTF") == ALC_TRUE) {
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    }
    // OpenAL reads the list as key and value pairs up to a terminating 0.
    attributes.push_back(0);
    state->Context = alcCreateContext(state->Device, attributes.data());
    if (state->Context == nullptr) {
        failure = "the loopback device has no usable context";
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackEnd>(new OpenAlBackEnd(std::move(state)));
}

AudioOutput OpenAlBackEnd::Output() const { return _State->Loopback ? AudioOutput::Loopback : AudioOutput::Device; }

// Returns 0 when the clip is empty, its upload fails or no source can be made. The voice then runs
// on its clock alone, without sound.
int OpenAlBackEnd::Start(const AudioClip& clip, double offsetSeconds, const AudioVoiceOutput& output) {
    State& state = *_State;
    if (clip.FrameCount() == 0) return 0;
    state.MakeCurrent();
    // Clears an error left by earlier calls, which the checks below would otherwise blame on this
    // clip or source.
    alGetError();

    const LifeToken* key = clip.Life().get();
    auto found = state.Buffers.find(key);
    if (found == state.Buffers.end()) {
        ALuint id = 0;
        alGenBuffers(1, &id);
        const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(id, format, clip.Samples().data(), static_cast<ALsizei>(clip.Samples().size() * sizeof(std::int16_t)),
                     clip.SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            Log::Warning("Audio: the clip '" + clip.Name + "' cannot be uploaded; it plays silently");
            return 0;
        }
        // Enters with no users; the count rises only once a slot is secured. If no source can be
        // made, the buffer stays ready for the next Start.
        found = state.Buffers.emplace(key, State::Buffer{clip.Life(), id, 0}).first;
    }

    int id = 0;
    // A reused source still has its listener-relative and rolloff settings, so those are set only
    // on new ones.
    if (!state.FreeIds.empty()) {
        id = state.FreeIds.back();
        state.FreeIds.pop_back();
    } else {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            if (!state.WarnedFull) Log::Warning("Audio: every OpenAL source is in use; further sounds are silent");
            state.WarnedFull = true;
            return 0;
        }
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
        state.Voices.push_back({source});
        // The size after the push is index + 1: the first voice gets id 1, which leaves 0 to mean
        // no voice.
        id = static_cast<int>(state.Voices.size());
    }
    // Taken after the push, which may move the slots in memory.
    State::Voice& voice = state.Voices[static_cast<std::size_t>(id) - 1];
    voice.Clip = key;
    voice.Last = output;
    voice.Played = false;
    ++found->second.Users;

    alSourcei(voice.Source, AL_BUFFER, static_cast<ALint>(found->second.Id));
    // Sends every setting, because a reused source still carries those of its previous voice. Last
    // now matches, so Apply can send only what changes.
    ApplyAll(voice.Source, output);
    if (offsetSeconds > 0) alSourcef(voice.Source, AL_SEC_OFFSET, static_cast<ALfloat>(offsetSeconds));
    // A voice that starts at pitch 0 gets its slot but is not played; Apply starts it once the
    // pitch rises.
    if (output.Sounding && output.Pitch > 0) {
        alSourcePlay(voice.Source);
        voice.Played = true;
    }
    return id;
}

void OpenAlBackEnd::Apply(int id, const AudioVoiceOutput& output) {
    State& state = *_State;
    State::Voice* voice = state.Find(id);
    if (voice == nullptr) return;
    state.MakeCurrent();
    const AudioVoiceOutput& last = voice->Last;
    if (output.Gain != last.Gain) alSourcef(voice->Source, AL_GAIN, output.Gain);
    if (output.Pitch != last.Pitch && output.Pitch > 0) alSourcef(voice->Source, AL_PITCH, output.Pitch);
    if (output.Loop != last.Loop) alSourcei(voice->Source, AL_LOOPING, output.Loop ? AL_TRUE : AL_FALSE);
    if (output.Direction != last.Direction) SetDirection(voice->Source, output.Direction);

    const bool sound = output.Sounding && output.Pitch > 0;
    ALint playing = 0;
    alGetSourcei(voice->Source, AL_SOURCE_STATE, &playing);
    if (sound) {
        // A source that stopped by itself and does not loop matches neither branch: playing it
        // would repeat the clip from the start until the clock ends the voice.
        if (!voice->Played || playing == AL_PAUSED) {
            alSourcePlay(voice->Source);
            voice->Played = true;
        } else if (playing == AL_STOPPED && output.Loop) {
            // The mixer reached the end a moment before the clock did and the voice has
            // been set to loop since: pick up where the clock is.
            alSourcef(voice->Source, AL_SEC_OFFSET, static_cast<ALfloat>(output.Time));
            alSourcePlay(voice->Source);
        }
    } else if (playing == AL_PLAYING) {
        // Pausing keeps the source's position, so a later alSourcePlay carries on from there.
        alSourcePause(voice->Source);
    }
    // Stored last, since `last` refers to this field and the comparisons above need the old
    // values.
    voice->Last = output;
}

void OpenAlBackEnd::Seek(int id, double offsetSeconds) {
    State& state = *_State;
    State::Voice* voice = state.Find(id);
    if (voice == nullptr) return;
    state.MakeCurrent();
    ALint playing = 0;
    alGetSourcei(voice->Source, AL_SOURCE_STATE, &playing);
    alSourcef(voice->Source, AL_SEC_OFFSET, static_cast<ALfloat>(offsetSeconds));
    // The mixer may finish just before the clock does, so a seek back has to play the source
    // again. Paused and pitch-0 voices are left for Apply to start.
    if (playing == AL_STOPPED && voice->Played && voice->Last.Sounding && voice->Last.Pitch > 0) {
        alSourcePlay(voice->Source);
    }
}

void OpenAlBackEnd::Stop(int id) {
    State& state = *_State;
    State::Voice* voice = state.Find(id);
    if (voice == nullptr) return;
    state.MakeCurrent();
    alSourceStop(voice->Source);
    // Detached after the stop, as OpenAL does not allow the buffer of a playing source to change.
    // Left attached, it would block the deletion in Collect.
    alSourcei(voice->Source, AL_BUFFER, 0);
    if (auto buffer = state.Buffers.find(voice->Clip); buffer != state.Buffers.end()) --buffer->second.Users;
    // Marks the slot free, after the lookup that needs the key. A second Stop with this id then
    // finds nothing and cannot put it in FreeIds twice.
    voice->Clip = nullptr;
    state.FreeIds.push_back(id);
}

void OpenAlBackEnd::Collect() {
    State& state = *_State;
    for (auto it = state.Buffers.begin(); it != state.Buffers.end();) {
        // A live clip keeps its buffer even with no users, so playing it again needs no upload.
        if (!it->second.Life->Alive && it->second.Users == 0) {
            state.MakeCurrent();
            alDeleteBuffers(1, &it->second.Id);
            it = state.Buffers.erase(it);
        } else {
            ++it;
        }
    }
}

int OpenAlBackEnd::SampleRate() const { return _State->Rate; }

// The caller's array must hold two floats per frame: 480 frames fill 960. The call names its
// device, so no context has to be made current.
bool OpenAlBackEnd::Render(float* interleavedStereo, int frames) {
    State& state = *_State;
    if (!state.Loopback || frames <= 0) return false;
    state.RenderSamples(state.Device, interleavedStereo, frames);
    return true;
}

} // namespace engine
