#pragma once
// Audio through SDL's own audio device, mixed here: the clips are raw mono samples at the device's
// rate, so no codec library is needed. Each voice is one of 16 channels. The sound device is opened
// when a voice can be heard and closed again after `idleSeconds` with none (paused or silent voices
// keep their place, and a running one goes on by the clock while the device is closed), so an idle
// game keeps no audio thread awake. A device that takes audio far faster than it can play it (a
// null sink) is closed for good: nobody hears it, and feeding it would spin a core. Without a device
// every call is silent; main thread only (the mixing runs on SDL's audio thread, under its lock).
#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/audio/audio_backend.hpp"

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    /// Readies the audio subsystem; the device itself opens at the first sound. False: no sound.
    bool Open();
    /// Whether the sound device is open now.
    bool deviceOpen() const { return device_ != 0; }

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
    static constexpr int kChannels = 16;
    static constexpr int kRate = 22050;
    struct Channel {
        VoiceId voice = 0;  // 0: free
        std::shared_ptr<const AudioClip> clip;
        std::size_t position = 0;  // next sample
        int volume = 0;            // 0..256
        bool loop = false;
        bool paused = false;
    };
    bool OpenDevice();
    void CloseDevice();
    bool AnyAudible() const;
    void Lock() const;
    void Unlock() const;
    Channel* Find(VoiceId voice);
    const Channel* Find(VoiceId voice) const;
    // Moves every running voice on by `samples` (while no device plays them); ends finished ones.
    void Advance(std::size_t samples);
    static void Mix(void* self, Uint8* stream, int len);

    bool ready_ = false;     // the audio subsystem is initialised
    bool unusable_ = false;  // the device failed to open or is a null sink: silent from now on
    SDL_AudioDeviceID device_ = 0;
    Clock::time_point lastSound_, closedAt_;
    std::array<Channel, kChannels> channels_{};  // under the device's lock while it is open
    VoiceId next_ = 1;

    // Written by the audio thread: how much audio the device took since it opened.
    std::atomic<long long> bytesTaken_{0};
    std::atomic<bool> runaway_{false};
    Clock::time_point openedAt_;
    long long bytesPerSecond_ = 0;
};
