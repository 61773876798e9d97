#pragma once
// The audio service: owns the output (device and context, the silent back end, or a
// loopback mixer), the voices and the listener pose. A scene gets one through
// Scene::Service<AudioSystem>(); tests and benchmarks may also make one on their own and
// drive it with CreateVoice, SetListenerPose and Update.
//
// Each frame (Render phase) a scene's system takes the listener pose (the most recently
// enabled AudioListener; else the object tagged "MainCamera"; else the origin), lets every
// enabled AudioSource push its settings and position, then advances every voice by the
// frame's unscaled duration (audio is not slowed by the time scale). The camera is searched
// for once and kept while it lives, stays active and keeps its tag, so following it costs
// nothing per frame; a scene with neither listener nor camera searches every frame.
//
// One-shots play on voices made with the system (AudioSystemConfig::OneShotVoices), so
// starting one allocates nothing; with every one in use, a new one-shot takes the voice of
// the quietest playing one.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioBackEnd.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneService.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class Scene;
class SceneObject;

struct AudioSystemConfig {
    AudioOutput Output = AudioOutput::Device;
    std::string DeviceName;          // Device: empty for the default output device
    int LoopbackSampleRate = 48000;  // Hz, Loopback only
    // One-shots sounding at once (0: none play). With all in use a new one-shot takes the
    // voice of the quietest, a held or paused one counting as silent, the oldest of equals.
    int OneShotVoices = 32;
    // Voices made at start-up for CreateVoice (a source's first Play); a destroyed voice waits
    // with them for reuse. Only past these does CreateVoice allocate.
    int SpareVoices = 64;
};

class AudioSystem : public SceneService {
public:
    // A scene's system, made with DefaultConfig().
    explicit AudioSystem(Scene& scene);
    // A system of its own. When the requested output cannot open, it falls back to the
    // silent back end and logs one information line; it never fails.
    explicit AudioSystem(const AudioSystemConfig& config);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The configuration scene systems are made with from now on (headless runs pick Null,
    // audio tests Loopback).
    static void SetDefaultConfig(const AudioSystemConfig& config);
    static const AudioSystemConfig& DefaultConfig();

    // What actually opened (Null after a fallback).
    AudioOutput Output() const;

    // Voices. A voice lives until DestroyVoice or the system's end; Refs to it read null after.
    // A new voice is stopped, without a clip, with default settings (see SpareVoices).
    AudioVoice& CreateVoice();
    // Also ends a one-shot at once (its handle reads null).
    void DestroyVoice(AudioVoice& voice);
    // Starts `clip` once on a voice of the one-shot pool (see OneShotVoices); null without a
    // clip. The handle reads null from the update that sees the one-shot end (or stopped), or
    // from the moment another one-shot takes its voice, never showing another sound later.
    Ref<AudioVoice> PlayOneShot(const AudioClip* clip, const AudioVoiceSettings& settings);
    // Voices in use: those made by CreateVoice and the one-shots playing or paused.
    std::size_t VoiceCount() const { return _Voices.size() + _OneShots.size(); }
    // One-shots that can sound at once.
    int OneShotCapacity() const { return static_cast<int>(_OneShotVoices.size()); }

    // Plays `clip` once as a fully 3D sound at a world position, at `volume` (0..1), on the
    // active scene's system; the voice is removed when done. Null without a clip.
    static Ref<AudioVoice> PlayClipAtPoint(const AudioClip* clip, const glm::vec3& position, float volume = 1);

    // Where sound is heard from. A scene's system sets it every frame from the scene.
    void SetListenerPose(const glm::vec3& position, const glm::quat& rotation);
    const glm::vec3& ListenerPosition() const { return _ListenerPosition; }
    const glm::quat& ListenerRotation() const { return _ListenerRotation; }
    // The most recently enabled listener that is still enabled, or null.
    AudioListener* ActiveListener() const;

    // Advances every voice by `deltaSeconds` (frame time, before pitch), ends finished
    // voices, removes finished one-shots and pushes the settings to the output.
    void Update(float deltaSeconds);
    // The frame's audio work for `scene` (see the top of this file).
    void Render(Scene& scene) override;

    // Loopback output only: mixes the next `frames` frames, interleaved stereo floats
    // (left, right, ...); empty for other outputs. Rendering does not move voice clocks.
    std::vector<float> RenderSamples(int frames);
    // Mixing rate of the output in Hz; 0 for the silent back end.
    int SampleRate() const;

private:
    friend class AudioSource;
    friend class AudioListener;
    friend class AudioVoice;

    void Open(const AudioSystemConfig& config);
    // Takes the listener pose from the scene (see the top of this file).
    void FollowListener(const Scene& scene);
    // The object tagged "MainCamera" in `scene`, from the cache while it is still valid.
    const SceneObject* MainCamera(const Scene& scene);
    // A voice of the pool for a new one-shot, taken from the quietest when none is idle;
    // null when the pool is empty.
    AudioVoice* TakeOneShotVoice();
    // Ends a one-shot: its handles read null and the voice waits in the pool.
    void RetireOneShot(AudioVoice& voice);
    // A reused voice comes alive under a life token no handle holds.
    void GiveNewIdentity(AudioVoice& voice);
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioBackEnd& BackEnd() { return *_BackEnd; }

    std::unique_ptr<AudioBackEnd> _BackEnd;
    // After the back end, so voices are destroyed while it still exists.
    std::vector<std::unique_ptr<AudioVoice>> _Voices;
    std::vector<std::unique_ptr<AudioVoice>> _SpareVoices; // for CreateVoice, dead until taken
    // The one-shot pool, all made at start-up: each voice is either in _OneShots (playing or
    // paused, oldest first) or in _IdleOneShots.
    std::vector<std::unique_ptr<AudioVoice>> _OneShotVoices;
    std::vector<AudioVoice*> _OneShots;
    std::vector<AudioVoice*> _IdleOneShots;
    // Life tokens that give a reused voice a new identity, so old handles stay null; one is
    // free when only this list holds it.
    std::vector<std::shared_ptr<LifeToken>> _SpareLives;
    std::vector<AudioSource*> _Sources;
    std::vector<AudioListener*> _Listeners; // in enabling order; the last live one is active
    glm::vec3 _ListenerPosition{0.f};
    glm::quat _ListenerRotation{1.f, 0.f, 0.f, 0.f};
    Ref<SceneObject> _Camera;              // the cached "MainCamera" object
    const Scene* _CameraScene = nullptr;   // the scene it was found in
};

} // namespace engine
