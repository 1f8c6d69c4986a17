#pragma once
// A sound player attached to a scene object: clip, volume, pitch, loop; play, stop, pause.
// Play on a paused source resumes it; Play on a playing source starts it again.
#include <memory>

#include "platform/audio/audio_backend.hpp"
#include "platform/engine/component.hpp"

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;

    void Play();
    void Stop();
    void Pause();
    bool isPlaying() const;
    bool isPaused() const;
    void OnDestroy() override { Stop(); }

private:
    VoiceId voice_ = 0;
};
