#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <string>

#include "platform/engine/log.hpp"

namespace {
// A real device never runs ahead of the clock by more than its buffer (well under a second).
constexpr double kRunawaySeconds = 2.0;
}  // namespace

SdlAudio::~SdlAudio() {
    CloseDevice();
    if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    if (ready_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound device could be opened (") + SDL_GetError() +
                     "); the game goes on without sound");
        unusable_ = true;
        return false;
    }
    ready_ = true;
    return true;
}

void SdlAudio::Lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudio::Unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

bool SdlAudio::OpenDevice() {
    if (device_) return true;
    if (!ready_ || unusable_) return false;
    // While it was closed the running voices went on by the clock.
    if (closedAt_ != Clock::time_point{})
        Advance(static_cast<std::size_t>(std::chrono::duration<double>(Clock::now() - closedAt_).count() * kRate));
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::Mix;
    want.userdata = this;
    // No changes allowed: SDL converts to what the hardware takes, the mixing stays at the clips' rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Warning(std::string("No sound device could be opened (") + SDL_GetError() +
                     "); the game goes on without sound");
        unusable_ = true;
        return false;
    }
    bytesPerSecond_ = static_cast<long long>(kRate) * 2;
    bytesTaken_ = 0;
    runaway_ = false;
    openedAt_ = lastSound_ = Clock::now();
    SDL_PauseAudioDevice(device_, 0);
    Log::Info("sound device opened");
    return true;
}

void SdlAudio::CloseDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for the audio thread: the channels are ours again
    device_ = 0;
    closedAt_ = Clock::now();
    Log::Info("sound device closed");
}

void SdlAudio::Advance(std::size_t samples) {
    for (Channel& c : channels_) {
        if (!c.voice || c.paused || !c.clip) continue;
        std::size_t size = c.clip->samples.size();
        if (c.loop && size > 0) {
            c.position = (c.position + samples) % size;
        } else if ((c.position += samples) >= size) {
            c = Channel{};
        }
    }
}

void SdlAudio::Mix(void* self, Uint8* stream, int len) {
    // Audio thread, under the device's lock.
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::size_t frames = static_cast<std::size_t>(len) / sizeof(std::int16_t);
    std::fill(out, out + frames, std::int16_t{0});
    for (Channel& c : audio->channels_) {
        if (!c.voice || c.paused || !c.clip || c.clip->samples.empty()) continue;
        const std::vector<std::int16_t>& s = c.clip->samples;
        for (std::size_t i = 0; i < frames; ++i) {
            if (c.position >= s.size()) {
                if (!c.loop) {
                    c = Channel{};
                    break;
                }
                c.position = 0;
            }
            int v = out[i] + (s[c.position++] * c.volume >> 8);
            out[i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
        }
    }
    // A device that never blocks asks for buffers as fast as they can be mixed, and the count runs
    // far ahead of the clock.
    long long taken = audio->bytesTaken_ += len;
    if (audio->runaway_.load(std::memory_order_relaxed)) return;
    double played = static_cast<double>(taken) / static_cast<double>(audio->bytesPerSecond_);
    double elapsed = std::chrono::duration<double>(Clock::now() - audio->openedAt_).count();
    if (played - elapsed > kRunawaySeconds) audio->runaway_ = true;
}

SdlAudio::Channel* SdlAudio::Find(VoiceId voice) {
    if (voice == 0) return nullptr;
    for (Channel& c : channels_)
        if (c.voice == voice) return &c;
    return nullptr;
}
const SdlAudio::Channel* SdlAudio::Find(VoiceId voice) const { return const_cast<SdlAudio*>(this)->Find(voice); }

VoiceId SdlAudio::Play(std::shared_ptr<const AudioClip> clip, float volume, float, bool loop) {
    if (!clip || clip->samples.empty()) return 0;
    int level = static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * 256.0f);
    // A voice nobody can hear needs no device, but it still runs (and ends) by the clock.
    if (!ready_ || unusable_ || (level > 0 && !OpenDevice())) return 0;
    Lock();
    Channel* free = nullptr;
    for (Channel& c : channels_)
        if (!c.voice) {
            free = &c;
            break;
        }
    VoiceId id = 0;
    if (free) {
        id = next_++;
        *free = Channel{id, std::move(clip), 0, level, loop, false};
    }
    Unlock();
    if (id && level > 0) lastSound_ = Clock::now();
    return id;
}

void SdlAudio::Pause(VoiceId voice) {
    Lock();
    if (Channel* c = Find(voice)) c->paused = true;
    Unlock();
}
void SdlAudio::Resume(VoiceId voice) {
    Lock();
    Channel* c = Find(voice);
    bool audible = c && c->paused && c->volume > 0;
    Unlock();
    if (!c) return;
    if (audible && !OpenDevice()) return;
    Lock();
    if ((c = Find(voice))) c->paused = false;
    Unlock();
    lastSound_ = Clock::now();
}
void SdlAudio::Stop(VoiceId voice) {
    Lock();
    if (Channel* c = Find(voice)) *c = Channel{};
    Unlock();
}
bool SdlAudio::IsPlaying(VoiceId voice) const {
    Lock();
    const Channel* c = Find(voice);
    bool playing = c && !c->paused;
    Unlock();
    return playing;
}
bool SdlAudio::IsPaused(VoiceId voice) const {
    Lock();
    const Channel* c = Find(voice);
    bool paused = c && c->paused;
    Unlock();
    return paused;
}

bool SdlAudio::AnyAudible() const {
    for (const Channel& c : channels_)
        if (c.voice && !c.paused && c.volume > 0) return true;
    return false;
}

void SdlAudio::Update() {
    Clock::time_point now = Clock::now();
    if (!device_) {
        // Running voices that nobody hears go on by the clock.
        if (closedAt_ == Clock::time_point{}) closedAt_ = now;
        Advance(static_cast<std::size_t>(std::chrono::duration<double>(now - closedAt_).count() * kRate));
        closedAt_ = now;
        return;
    }
    if (runaway_) {
        Log::Warning("The sound device takes audio faster than it can play it (a null sink?); it is closed "
                     "and the game goes on without sound");
        CloseDevice();
        channels_.fill(Channel{});
        unusable_ = true;
        // The subsystem too: some drivers keep a thread of their own (device hot-plug polling).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready_ = false;
        return;
    }
    Lock();
    bool audible = AnyAudible();
    Unlock();
    if (audible) {
        lastSound_ = now;
        return;
    }
    if (std::chrono::duration<double>(now - lastSound_).count() >= idleSeconds) CloseDevice();
}
