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

AudioSystem::AudioSystem(const AudioSystemConfig& config) { Open(config); }

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDefaultConfig(const AudioSystemConfig& config) { Defaults() = config; }

const AudioSystemConfig& AudioSystem::DefaultConfig() { return Defaults(); }

void AudioSystem::Open(const AudioSystemConfig& config) {
    std::string failure;
    _BackEnd = AudioBackEnd::Create(config.Output, config.DeviceName, config.LoopbackSampleRate, failure);
    if (_BackEnd == nullptr) {
        Log::Info("Audio: " + failure + "; sound is off (silent back end)");
        _BackEnd = std::make_unique<NullAudioBackEnd>();
    }
}

AudioOutput AudioSystem::Output() const { return _BackEnd->Output(); }

AudioVoice& AudioSystem::CreateVoice() {
    _Voices.push_back(std::unique_ptr<AudioVoice>(new AudioVoice(*this)));
    return *_Voices.back();
}

void AudioSystem::DestroyVoice(AudioVoice& voice) {
    const auto it = std::find_if(_Voices.begin(), _Voices.end(), [&](const auto& owned) { return owned.get() == &voice; });
    if (it == _Voices.end()) return;
    std::swap(*it, _Voices.back());
    _Voices.pop_back();
}

Ref<AudioVoice> AudioSystem::PlayOneShot(const AudioClip* clip, const AudioVoiceSettings& settings) {
    if (clip == nullptr) return nullptr;
    AudioVoice& voice = CreateVoice();
    voice.Settings = settings;
    voice.Settings.Loop = false;
    voice._ReleaseWhenStopped = true;
    voice.SetClip(clip);
    voice.Play();
    return &voice;
}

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
    const double seconds = std::max(deltaSeconds, 0.f);
    for (const auto& voice : _Voices) voice->Advance(seconds);
    std::erase_if(_Voices, [](const auto& voice) { return voice->_ReleaseWhenStopped && !voice->IsPlaying() && !voice->IsPaused(); });
    _BackEnd->Collect();
}

void AudioSystem::FollowListener(const Scene& scene) {
    if (const AudioListener* listener = ActiveListener()) {
        const Transform& pose = listener->GetTransform();
        SetListenerPose(pose.Position(), pose.Rotation());
    } else if (const SceneObject* camera = scene.FindWithTag("MainCamera")) {
        SetListenerPose(camera->GetTransform().Position(), camera->GetTransform().Rotation());
    } else {
        SetListenerPose(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    }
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
    samples.resize(static_cast<std::size_t>(frames) * 2);
    if (!_BackEnd->Render(samples.data(), frames)) samples.clear();
    return samples;
}

int AudioSystem::SampleRate() const { return _BackEnd->SampleRate(); }

void AudioSystem::AddSource(AudioSource& source) {
    if (std::find(_Sources.begin(), _Sources.end(), &source) == _Sources.end()) _Sources.push_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source) { std::erase(_Sources, &source); }

void AudioSystem::AddListener(AudioListener& listener) {
    std::erase(_Listeners, &listener);
    _Listeners.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) { std::erase(_Listeners, &listener); }

} // namespace engine
