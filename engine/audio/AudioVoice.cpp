/*
 * Keeps a voice's state and clock, and turns its settings and the listener pose into the gain,
 * pitch and direction given to the back end. Play computes that output before it starts a back-end
 * voice; Advance then moves the clock and refreshes the output on each update. The clock alone
 * decides when a sound ends, so a back-end id of 0 (nothing sounding there) changes neither state
 * nor time.
 */
#include "engine/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace engine {
namespace {

// With MinDistance 2 and MaxDistance 10, a distance of 6 gives 1 - 4/8 = 0.5 when linear and 2/6 =
// 0.33 when logarithmic; at 20 they give 0 and 2/10 = 0.2.
float Attenuation(float distance, const AudioVoiceSettings& settings) {
    const float nearest = std::max(settings.MinDistance, 1e-3f);
    const float farthest = std::max(settings.MaxDistance, nearest);
    if (distance <= nearest) return 1.f;
    if (settings.Rolloff == AudioRolloff::Linear) {
        if (distance >= farthest) return 0.f;
        return 1.f - (distance - nearest) / (farthest - nearest);
    }
    return nearest / std::min(distance, farthest);
}

// A partly 2D voice is pulled toward straight ahead: its azimuth and elevation shrink with
// the blend, so at 0 it is centred and at 1 it sits where it really is.
glm::vec3 BlendDirection(const glm::vec3& unit, float blend) {
    if (blend >= 1.f) return unit;
    // Azimuth runs from +z towards +x: a voice at (1, 0, 0) is at 90 degrees, and a blend of 0.5
    // brings it to 45, or (0.71, 0, 0.71).
    const float azimuth = std::atan2(unit.x, unit.z) * blend;
    const float elevation = std::asin(std::clamp(unit.y, -1.f, 1.f)) * blend;
    return {std::sin(azimuth) * std::cos(elevation), std::sin(elevation), std::cos(azimuth) * std::cos(elevation)};
}

} // namespace

AudioVoice::~AudioVoice() { ReleaseBackEnd(); }

void AudioVoice::SetClip(const AudioClip* clip) {
    // Null never counts as the same clip, so it always stops the voice and clears the length, even
    // when the old clip already reads null.
    if (clip != nullptr && clip == _Clip.Get()) return;
    Stop();
    _Clip = clip;
    _Length = clip != nullptr ? clip->LengthSeconds() : 0.0;
}

void AudioVoice::Play() {
    ReleaseBackEnd();
    _Time = 0;
    const AudioClip* clip = _Clip.Get();
    if (clip == nullptr) {
        _State = State::Stopped;
        return;
    }
    _Length = clip->LengthSeconds();
    _State = State::Playing;
    // Must follow the change to Playing, because Sounding is derived from the state and Start
    // reads it.
    ComputeOutput();
    _BackEndVoice = _System->BackEnd().Start(*clip, 0.0, _Output);
}

void AudioVoice::Stop() {
    ReleaseBackEnd();
    _State = State::Stopped;
    _Time = 0;
}

void AudioVoice::Pause() {
    if (_State != State::Playing) return;
    _State = State::Paused;
    Refresh();
}

void AudioVoice::UnPause() {
    if (_State != State::Paused) return;
    _State = State::Playing;
    Refresh();
}

void AudioVoice::SetTime(float seconds) {
    if (_State == State::Stopped || _Clip.Get() == nullptr) return;
    double time = std::clamp(static_cast<double>(seconds), 0.0, _Length);
    // The end wraps to the start, not to a remainder: 7 s in a 5 s clip is clamped to 5 and
    // becomes 0.
    if (Settings.Loop && _Length > 0 && time >= _Length) time = 0;
    _Time = time;
    if (_BackEndVoice != 0) _System->BackEnd().Seek(_BackEndVoice, _Time);
}

void AudioVoice::Advance(double seconds) {
    if (_State == State::Stopped) return;
    if (_Clip.Get() == nullptr) {
        // The clip was unloaded under the voice.
        Stop();
        return;
    }
    if (_State == State::Playing && Settings.Pitch > 0) {
        _Time += seconds * static_cast<double>(Settings.Pitch);
        if (_Time >= _Length) {
            // A zero-length clip ends even when looping, as fmod by 0 would make the clock NaN.
            if (!Settings.Loop || _Length <= 0) {
                Stop();
                return;
            }
            // Keeps the overshoot, so loops do not drift: 5.2 s in a 5 s clip becomes 0.2.
            _Time = std::fmod(_Time, _Length);
        }
    }
    Refresh();
}

void AudioVoice::ComputeOutput() {
    const AudioVoiceSettings& settings = Settings;
    const float volume = settings.Mute ? 0.f : std::clamp(settings.Volume, 0.f, 1.f);
    const float blend = std::clamp(settings.SpatialBlend, 0.f, 1.f);
    float attenuation = 1.f;
    glm::vec3 direction(0.f);
    if (blend > 0) {
        const glm::vec3 relative =
            glm::inverse(_System->ListenerRotation()) * (settings.Position - _System->ListenerPosition());
        const float distance = glm::length(relative);
        attenuation = Attenuation(distance, settings);
        if (distance > 1e-4f) direction = BlendDirection(relative / distance, blend);
    }
    // Only the 3D share fades: volume 0.8, blend 0.5 and attenuation 0.2 give 0.8 * (0.5 + 0.1) =
    // 0.48.
    _Output.Gain = volume * (1.f - blend + blend * attenuation);
    _Output.Pitch = std::max(settings.Pitch, 0.f);
    _Output.Direction = direction;
    _Output.Loop = settings.Loop;
    _Output.Sounding = IsSounding();
    _Output.Time = _Time;
}

void AudioVoice::Refresh() {
    ComputeOutput();
    if (_BackEndVoice != 0) _System->BackEnd().Apply(_BackEndVoice, _Output);
}

void AudioVoice::Reset() {
    Stop();
    _Clip = nullptr;
    _Length = 0;
    Settings = {};
    _Output = {};
}

void AudioVoice::ReleaseBackEnd() {
    if (_BackEndVoice == 0) return;
    _System->BackEnd().Stop(_BackEndVoice);
    _BackEndVoice = 0;
}

} // namespace engine
