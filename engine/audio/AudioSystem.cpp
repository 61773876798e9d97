/*
 * Owns the voices and drives them once a frame. Render first takes the listener pose, then lets
 * each source push its settings, then Update advances the clocks and retires ended one-shots, so
 * voices move on with this frame's values. Main voices move between _Voices and _SpareVoices;
 * pooled ones stay owned by _OneShotVoices, with plain pointers in either _OneShots or
 * _IdleOneShots. A voice given up is marked dead and gets another life token on reuse, so old
 * handles do not come back to life with the next sound.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackEnd.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
AudioSystemConfig& Defaults() {
    static AudioSystemConfig config;
    return config;
}
} // namespace

AudioSystem::AudioSystem(Scene& scene) {
    Open(Defaults());
    // Sounds started before the first frame's render already hear from the right place.
    FollowListener(scene);
}

// There is no scene to search here, so the listener pose is left to SetListenerPose or the first
// Render.
AudioSystem::AudioSystem(const AudioSystemConfig& config) { Open(config); }

AudioSystem::~AudioSystem() = default;

// Read when a system is built for a scene, so systems already open keep their back end and pool
// sizes.
void AudioSystem::SetDefaultConfig(const AudioSystemConfig& config) { Defaults() = config; }

const AudioSystemConfig& AudioSystem::DefaultConfig() { return Defaults(); }

void AudioSystem::Open(const AudioSystemConfig& config) {
    std::string failure;
    _BackEnd = AudioBackEnd::Create(config.Output, config.DeviceName, config.LoopbackSampleRate, failure);
    if (_BackEnd == nullptr) {
        Log::Info("Audio: " + failure + "; sound is off (silent back end)");
        // After this _BackEnd is never null, and the other methods use it without a test.
        _BackEnd = std::make_unique<NullAudioBackEnd>();
    }
    // A negative count is taken as 0. All three lists are reserved in full, so moving voices
    // between them later does not allocate.
    const auto voices = static_cast<std::size_t>(std::max(config.OneShotVoices, 0));
    _OneShotVoices.reserve(voices);
    _OneShots.reserve(voices);
    _IdleOneShots.reserve(voices);
    for (std::size_t i = 0; i < voices; ++i) {
        _OneShotVoices.push_back(std::unique_ptr<AudioVoice>(new AudioVoice(*this)));
        AudioVoice& voice = *_OneShotVoices.back();
        // Tells DestroyVoice that this voice goes back to the idle list rather than to the spares.
        voice._Pooled = true;
        voice.MarkDead(); // idle: nobody's handle
        _IdleOneShots.push_back(&voice);
    }
    const auto spares = static_cast<std::size_t>(std::max(config.SpareVoices, 0));
    _Voices.reserve(spares);
    _SpareVoices.reserve(spares);
    for (std::size_t i = 0; i < spares; ++i) {
        _SpareVoices.push_back(std::unique_ptr<AudioVoice>(new AudioVoice(*this)));
        _SpareVoices.back()->MarkDead();
    }
    // Twice the voices: a caller may keep the handles of ended one-shots for a while.
    const std::size_t lives = 2 * (voices + spares);
    // For 32 one-shot voices and 16 spares this makes 2 * 48 = 96 tokens.
    _SpareLives.reserve(lives);
    for (std::size_t i = 0; i < lives; ++i) {
        _SpareLives.push_back(std::make_shared<LifeToken>());
        _SpareLives.back()->Alive = false;
    }
}

AudioOutput AudioSystem::Output() const { return _BackEnd->Output(); }

// The reference stays good until DestroyVoice: when _Voices grows, only the owning pointers move.
// A newly built voice needs no new identity, as nobody has held a handle to it.
AudioVoice& AudioSystem::CreateVoice() {
    if (_SpareVoices.empty()) {
        _Voices.push_back(std::unique_ptr<AudioVoice>(new AudioVoice(*this)));
    } else {
        _Voices.push_back(std::move(_SpareVoices.back()));
        _SpareVoices.pop_back();
        GiveNewIdentity(*_Voices.back());
    }
    return *_Voices.back();
}

void AudioSystem::DestroyVoice(AudioVoice& voice) {
    if (voice._Pooled) {
        // An idle voice is not in this list. Returning keeps it from entering the idle list twice,
        // which would give one voice to two sounds.
        if (std::find(_OneShots.begin(), _OneShots.end(), &voice) == _OneShots.end()) return;
        std::erase(_OneShots, &voice);
        RetireOneShot(voice);
        return;
    }
    const auto it = std::find_if(_Voices.begin(), _Voices.end(), [&](const auto& owned) { return owned.get() == &voice; });
    if (it == _Voices.end()) return;
    // Swapping with the last entry makes the removal cheap. The order of _Voices changes, which
    // Update does not depend on, and `voice` still names the same object.
    std::swap(*it, _Voices.back());
    // Kept for the next CreateVoice, silent and nobody's.
    voice.Reset();
    voice.MarkDead();
    _SpareVoices.push_back(std::move(_Voices.back()));
    _Voices.pop_back();
}

// The chosen voice goes to the end of _OneShots, which therefore runs from oldest to newest. Null
// comes back only when the pool was opened with no voices.
AudioVoice* AudioSystem::TakeOneShotVoice() {
    AudioVoice* voice = nullptr;
    if (!_IdleOneShots.empty()) {
        voice = _IdleOneShots.back();
        _IdleOneShots.pop_back();
    } else if (!_OneShots.empty()) {
        // The quietest gives way; oldest first among equals, so a burst replaces itself.
        auto quietest = _OneShots.begin();
        // Above the gain range of 0..1, so the first voice looked at always replaces it.
        float lowest = 2.f;
        for (auto it = _OneShots.begin(); it != _OneShots.end(); ++it) {
            const float heard = (*it)->IsSounding() ? (*it)->Gain() : 0.f;
            // The strict comparison keeps the earlier of two equals: gains 0.5, 0.2, 0.2 pick the
            // second voice. One that is not sounding counts as 0 and goes first.
            if (heard < lowest) {
                lowest = heard;
                quietest = it;
            }
        }
        voice = *quietest;
        _OneShots.erase(quietest);
        voice->Stop();
    } else {
        return nullptr;
    }
    // A new identity, so the handles of the sound it played before stay null.
    GiveNewIdentity(*voice);
    _OneShots.push_back(voice);
    return voice;
}

void AudioSystem::GiveNewIdentity(AudioVoice& voice) {
    // A use count of 1 means that only this list holds the token, so no voice or handle can still
    // be tied to it.
    const auto spare = std::find_if(_SpareLives.begin(), _SpareLives.end(),
                                    [](const std::shared_ptr<LifeToken>& life) { return life.use_count() == 1; });
    if (spare != _SpareLives.end()) {
        voice.Renew(*spare);
    } else {
        // Every spare token is still held by some handle: the one allocation of this path.
        auto life = std::make_shared<LifeToken>();
        voice.Renew(life);
        // Kept for reuse, so the list grows only as far as the largest number of tokens held at
        // once.
        _SpareLives.push_back(std::move(life));
    }
}

// The caller takes the voice out of _OneShots; this only stops it and puts it on the idle list.
void AudioSystem::RetireOneShot(AudioVoice& voice) {
    voice.Stop();
    voice.MarkDead();
    _IdleOneShots.push_back(&voice);
}

Ref<AudioVoice> AudioSystem::PlayOneShot(const AudioClip* clip, const AudioVoiceSettings& settings) {
    if (clip == nullptr) return nullptr;
    AudioVoice* voice = TakeOneShotVoice();
    if (voice == nullptr) return nullptr;
    voice->Settings = settings;
    voice->Settings.Loop = false;
    voice->SetClip(clip);
    voice->Play();
    return voice;
}

// Plays in the scene that is active at the time of the call. No source syncs this voice
// afterwards, so the sound stays at `position` even if whatever caused it moves.
Ref<AudioVoice> AudioSystem::PlayClipAtPoint(const AudioClip* clip, const glm::vec3& position, float volume) {
    if (clip == nullptr) return nullptr;
    AudioVoiceSettings settings;
    settings.Volume = volume;
    settings.SpatialBlend = 1;
    settings.Position = position;
    return Runtime::Get().ActiveScene().Service<AudioSystem>().PlayOneShot(clip, settings);
}

void AudioSystem::SetListenerPose(const glm::vec3& position, const glm::quat& rotation) {
    _ListenerPosition = position;
    _ListenerRotation = rotation;
}

AudioListener* AudioSystem::ActiveListener() const {
    for (auto it = _Listeners.rbegin(); it != _Listeners.rend(); ++it) {
        // A listener destroyed this frame is still listed until its disable hook runs.
        if ((*it)->IsActiveAndEnabled()) return *it;
    }
    return nullptr;
}

void AudioSystem::Update(float deltaSeconds) {
    // A negative step counts as 0, so the clocks never run backwards.
    const double seconds = std::max(deltaSeconds, 0.f);
    for (const auto& voice : _Voices) voice->Advance(seconds);
    for (AudioVoice* voice : _OneShots) voice->Advance(seconds);
    // Ended one-shots go back to the pool, the rest keep their order.
    std::size_t kept = 0;
    // Compacts in place: with A, B, C and B ended, C moves to the second slot and `kept` ends at
    // 2. The write position never passes the read position, and retiring changes only the idle
    // list, so the loop stays valid.
    for (AudioVoice* voice : _OneShots) {
        if (voice->IsPlaying() || voice->IsPaused()) {
            _OneShots[kept++] = voice;
        } else {
            RetireOneShot(*voice);
        }
    }
    _OneShots.resize(kept);
    // Runs after ended one-shots have been stopped, because the back end may drop data only for
    // clips that no voice plays any more.
    _BackEnd->Collect();
}

void AudioSystem::FollowListener(const Scene& scene) {
    if (const AudioListener* listener = ActiveListener()) {
        const Transform& pose = listener->GetTransform();
        SetListenerPose(pose.Position(), pose.Rotation());
    } else if (const SceneObject* camera = MainCamera(scene)) {
        SetListenerPose(camera->GetTransform().Position(), camera->GetTransform().Rotation());
    } else {
        // glm takes w first, so this is the identity rotation.
        SetListenerPose(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    }
}

// Remembers the last camera and searches again only when the scene differs or the object is gone,
// inactive or retagged. While it still qualifies it is kept, even if another object gains the tag.
// When no camera is found, every call searches again.
const SceneObject* AudioSystem::MainCamera(const Scene& scene) {
    const SceneObject* camera = _Camera.Get();
    if (&scene != _CameraScene || camera == nullptr || !camera->ActiveInHierarchy() || camera->Tag != "MainCamera") {
        SceneObject* found = scene.FindWithTag("MainCamera");
        _Camera = found;
        _CameraScene = &scene;
        camera = found;
    }
    return camera;
}

void AudioSystem::Render(Scene& scene) {
    FollowListener(scene);
    // Syncing only touches voices, never the list of sources.
    for (AudioSource* source : _Sources) source->Sync();
    Update(engine::Time::UnscaledDeltaTime());
}

std::vector<float> AudioSystem::RenderSamples(int frames) {
    std::vector<float> samples;
    if (frames <= 0 || _BackEnd->Output() != AudioOutput::Loopback) return samples;
    // Two floats per frame, so 480 frames need 960.
    samples.resize(static_cast<std::size_t>(frames) * 2);
    if (!_BackEnd->Render(samples.data(), frames)) samples.clear();
    return samples;
}

int AudioSystem::SampleRate() const { return _BackEnd->SampleRate(); }

void AudioSystem::AddSource(AudioSource& source) {
    // A source listed twice would be synced twice a frame, so a repeated add is ignored.
    if (std::find(_Sources.begin(), _Sources.end(), &source) == _Sources.end()) _Sources.push_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source) { std::erase(_Sources, &source); }

void AudioSystem::AddListener(AudioListener& listener) {
    // Removing it first moves a listener that is added again to the end, where ActiveListener,
    // reading backwards, finds it first.
    std::erase(_Listeners, &listener);
    _Listeners.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) { std::erase(_Listeners, &listener); }

} // namespace engine
