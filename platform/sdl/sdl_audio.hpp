#pragma once
// Audio through SDL_mixer: each voice is a mixer channel. The sound device is opened at the first
// sound and closed again after `idleSeconds` without any (a paused voice is parked and starts
// again when resumed), so an idle game keeps no audio thread busy. A device that takes audio far
// faster than it can play it (a null sink) is closed for good: nobody hears it, and feeding it
// would spin a core. Without a device every call is silent; main thread only.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/audio/audio_backend.hpp"

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    /// Readies the audio subsystem; the device itself opens at the first sound. False: no sound.
    bool Open();
    /// Whether the sound device is open now.
    bool deviceOpen() const { return deviceOpen_; }

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    bool IsPaused(VoiceId voice) const override;
    /// Closes the device after idleSeconds of silence or when it turned out to be a null sink.
    void Update() override;

    double idleSeconds = 3.0;  // wall-clock seconds of silence before the device is closed

private:
    using Clock = std::chrono::steady_clock;
    struct Parked {  // a paused voice whose channel went with the closed device
        std::shared_ptr<const AudioClip> clip;
        float volume;
        bool loop;
    };
    bool OpenDevice();
    void CloseDevice();
    bool AnyChannelSounding() const;
    int ChannelOf(VoiceId voice) const;  // -1 when the voice no longer owns a channel
    int StartChannel(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop);
    Mix_Chunk* Chunk(const std::shared_ptr<const AudioClip>& clip);
    static void PostMix(void* self, Uint8* stream, int len);

    bool ready_ = false;       // the audio subsystem is initialised
    bool deviceOpen_ = false;
    bool unusable_ = false;    // the device failed to open or is a null sink: silent from now on
    Clock::time_point lastSound_;
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, Mix_Chunk*>> chunks_;
    std::map<VoiceId, int> channels_;
    std::map<VoiceId, Parked> parked_;
    std::set<VoiceId> loops_;  // voices that loop
    std::vector<VoiceId> owner_;  // voice that last started on each channel
    VoiceId next_ = 1;

    // Written by the audio thread: how much audio the device took since it opened.
    std::atomic<long long> bytesTaken_{0};
    std::atomic<bool> runaway_{false};
    Clock::time_point openedAt_;
    long long bytesPerSecond_ = 0;
};
