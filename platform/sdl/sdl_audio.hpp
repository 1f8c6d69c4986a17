#pragma once
// Audio through SDL_mixer: each voice is a mixer channel. If no sound device opens, Open() fails
// with a warning and the caller goes on with a silent backend.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.hpp"

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    /// Opens the default device for the clips' format (22050 Hz mono 16-bit). False: no sound.
    bool Open();

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    bool IsPaused(VoiceId voice) const override;

private:
    int ChannelOf(VoiceId voice) const;  // -1 when the voice no longer owns a channel
    Mix_Chunk* Chunk(const std::shared_ptr<const AudioClip>& clip);

    bool open_ = false;
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, Mix_Chunk*>> chunks_;
    std::map<VoiceId, int> channels_;
    std::vector<VoiceId> owner_;  // voice that last started on each channel
    VoiceId next_ = 1;
};
