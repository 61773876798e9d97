/*
 * Steers voices that the audio system owns, on behalf of one object. Play takes a voice the first
 * time and keeps it for later plays, while each one-shot borrows a pooled voice that the system
 * may take back, which turns the Ref here null. Settings are copied into a voice when it starts
 * and again by Sync, which the system calls each frame before it advances the clocks. Disabling
 * returns the main voice, so the next Play after that asks for another.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace engine {

// A snapshot with the values as they were set, not clamped. The position is the one at the time of
// the call, so it must be taken again each frame to follow a moving object.
AudioVoiceSettings AudioSource::CurrentSettings() const {
    AudioVoiceSettings settings;
    settings.Loop = Loop;
    settings.Mute = Mute;
    settings.Volume = Volume;
    settings.Pitch = Pitch;
    settings.SpatialBlend = SpatialBlend;
    settings.MinDistance = MinDistance;
    settings.MaxDistance = MaxDistance;
    settings.Rolloff = Rolloff;
    settings.Position = GetTransform().Position();
    return settings;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    AudioSystem& system = GetObject().GetScene().Service<AudioSystem>();
    if (_Voice.Get() == nullptr) _Voice = &system.CreateVoice();
    _Voice->Settings = CurrentSettings();
    _Voice->SetClip(Clip.Get());
    _Voice->Play();
}

void AudioSource::Stop() {
    if (AudioVoice* voice = _Voice.Get()) voice->Stop();
    StopAll();
}

void AudioSource::StopAll() {
    // Stopped one-shots are released by the system at its next update.
    for (OneShot& shot : _OneShots) {
        if (AudioVoice* voice = shot.Voice.Get()) voice->Stop();
    }
    _OneShots.clear();
}

void AudioSource::Pause() {
    if (AudioVoice* voice = _Voice.Get()) voice->Pause();
    for (OneShot& shot : _OneShots) {
        if (AudioVoice* voice = shot.Voice.Get()) voice->Pause();
    }
}

void AudioSource::UnPause() {
    if (AudioVoice* voice = _Voice.Get()) voice->UnPause();
    for (OneShot& shot : _OneShots) {
        if (AudioVoice* voice = shot.Voice.Get()) voice->UnPause();
    }
}

bool AudioSource::IsPlaying() const {
    const AudioVoice* voice = _Voice.Get();
    // Comparing the clips makes this false as soon as the Clip field changes, before Sync has
    // passed the change on to the voice.
    return voice != nullptr && voice->IsPlaying() && voice->Clip() == Clip.Get();
}

float AudioSource::Time() const {
    const AudioVoice* voice = _Voice.Get();
    return voice != nullptr && voice->Clip() == Clip.Get() ? voice->Time() : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (AudioVoice* voice = _Voice.Get(); voice != nullptr && voice->Clip() == Clip.Get()) voice->SetTime(seconds);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (clip == nullptr || !IsActiveAndEnabled()) return;
    AudioSystem& system = GetObject().GetScene().Service<AudioSystem>();
    volumeScale = std::max(volumeScale, 0.f);
    AudioVoiceSettings settings = CurrentSettings();
    // The product is not capped here: Volume 0.5 with a scale of 3 gives 1.5.
    settings.Volume = Volume * volumeScale;
    Ref<AudioVoice> voice = system.PlayOneShot(clip, settings);
    // Dropped after the system may have taken one of ours for this one: the list then never
    // holds more than the pool's voices, which OnEnable reserved.
    std::erase_if(_OneShots, [](const OneShot& shot) { return shot.Voice.Get() == nullptr; });
    // The scale is kept beside the voice because Sync rewrites the volume each frame and needs it
    // again.
    if (voice) _OneShots.push_back({std::move(voice), volumeScale});
}

// Paused one-shots count too; those the system has retired read null and do not.
int AudioSource::OneShotCount() const {
    return static_cast<int>(std::count_if(_OneShots.begin(), _OneShots.end(), [](const OneShot& shot) {
        const AudioVoice* voice = shot.Voice.Get();
        return voice != nullptr && (voice->IsPlaying() || voice->IsPaused());
    }));
}

void AudioSource::Sync() {
    if (!IsActiveAndEnabled()) {
        // Destroyed this frame: silent at once, cleaned up by the disable hook.
        if (AudioVoice* voice = _Voice.Get()) voice->Stop();
        StopAll();
        return;
    }
    const AudioVoiceSettings settings = CurrentSettings();
    if (AudioVoice* voice = _Voice.Get()) {
        // Nothing here calls Play, so a newly assigned clip waits for the next Play.
        if (voice->Clip() != Clip.Get()) voice->SetClip(Clip.Get());
        voice->Settings = settings;
    }
    std::erase_if(_OneShots, [](const OneShot& shot) { return shot.Voice.Get() == nullptr; });
    for (OneShot& shot : _OneShots) {
        AudioVoice& voice = *shot.Voice;
        voice.Settings = settings;
        // The copied settings belong to the main clip, so two are replaced: a one-shot must end
        // even when the source loops, and its own scale applies, such as 0.8 * 0.5 = 0.4.
        voice.Settings.Loop = false;
        voice.Settings.Volume = Volume * shot.VolumeScale;
    }
}

void AudioSource::OnEnable() {
    AudioSystem& system = GetObject().GetScene().Service<AudioSystem>();
    system.AddSource(*this);
    _OneShots.reserve(static_cast<std::size_t>(system.OneShotCapacity()));
    if (PlayOnAwake && Clip.Get() != nullptr) Play();
}

void AudioSource::OnDisable() {
    // Without a system there are no voices left to stop or return, since it owns them; only the
    // handles below need clearing.
    if (AudioSystem* system = GetObject().GetScene().FindService<AudioSystem>()) {
        StopAll();
        if (AudioVoice* voice = _Voice.Get()) system->DestroyVoice(*voice);
        system->RemoveSource(*this);
    }
    _Voice.Reset();
    _OneShots.clear();
}

} // namespace engine
