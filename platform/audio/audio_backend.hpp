#pragma once
// The audio device seen by audio sources: voices that play a clip. Implementations: the SDL mixer
// and the headless recorder. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/audio_clip.hpp"

using VoiceId = std::uint32_t;  // 0 is never a voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Game time, for backends that measure playing time against the game clock.
    virtual void SetClock(std::function<double()>) {}
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// True while the voice makes sound: false once stopped, paused or finished.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual bool IsPaused(VoiceId voice) const = 0;
    /// Once a frame: housekeeping of the device (opening and closing it as sound comes and goes).
    virtual void Update() {}
};
