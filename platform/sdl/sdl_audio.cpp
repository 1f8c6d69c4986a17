#include "platform/sdl/sdl_audio.hpp"

#include <string>

#include "platform/engine/log.hpp"

namespace {
constexpr int kChannels = 16;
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

bool SdlAudio::OpenDevice() {
    if (deviceOpen_) return true;
    if (!ready_ || unusable_) return false;
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) != 0) {
        Log::Warning(std::string("No sound device could be opened (") + SDL_GetError() +
                     "); the game goes on without sound");
        unusable_ = true;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    owner_.assign(kChannels, 0);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    bytesPerSecond_ = static_cast<long long>(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    bytesTaken_ = 0;
    runaway_ = false;
    openedAt_ = lastSound_ = Clock::now();
    Mix_SetPostMix(&SdlAudio::PostMix, this);
    deviceOpen_ = true;
    Log::Info("sound device opened");
    return true;
}

void SdlAudio::CloseDevice() {
    if (!deviceOpen_) return;
    // Paused voices lose their channel with the device; they start again when resumed.
    for (auto& [voice, channel] : channels_)
        if (owner_[static_cast<std::size_t>(channel)] == voice && Mix_Paused(channel) && Mix_Playing(channel))
            for (auto& [key, entry] : chunks_)
                if (entry.second == Mix_GetChunk(channel)) {
                    parked_[voice] = {entry.first, static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME,
                                      loops_.count(voice) > 0};
                }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
    channels_.clear();
    loops_.clear();
    Mix_CloseAudio();
    deviceOpen_ = false;
    Log::Info("sound device closed");
}

void SdlAudio::PostMix(void* self, Uint8*, int len) {
    // Audio thread: only counts. A device that never blocks asks for buffers as fast as they can be
    // mixed, and the count runs far ahead of the clock.
    auto* audio = static_cast<SdlAudio*>(self);
    long long taken = audio->bytesTaken_ += len;
    if (audio->bytesPerSecond_ <= 0 || audio->runaway_.load(std::memory_order_relaxed)) return;
    double played = static_cast<double>(taken) / static_cast<double>(audio->bytesPerSecond_);
    double elapsed = std::chrono::duration<double>(Clock::now() - audio->openedAt_).count();
    if (played - elapsed > kRunawaySeconds) audio->runaway_ = true;
}

Mix_Chunk* SdlAudio::Chunk(const std::shared_ptr<const AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.second;
    // The device runs at the clips' own format, so the samples are used as they are (the clip is
    // kept alive with the chunk).
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(
        reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip->samples.data())),
        static_cast<Uint32>(clip->samples.size() * sizeof(std::int16_t)));
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
}

int SdlAudio::StartChannel(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!OpenDevice()) return -1;
    Mix_Chunk* chunk = Chunk(clip);
    int channel = chunk ? Mix_PlayChannel(-1, chunk, loop ? -1 : 0) : -1;
    if (channel < 0 || channel >= kChannels) return -1;
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
    lastSound_ = Clock::now();
    return channel;
}

VoiceId SdlAudio::Play(std::shared_ptr<const AudioClip> clip, float volume, float, bool loop) {
    if (!clip || clip->samples.empty()) return 0;
    int channel = StartChannel(clip, volume, loop);
    if (channel < 0) return 0;
    VoiceId id = next_++;
    owner_[static_cast<std::size_t>(channel)] = id;
    channels_[id] = channel;
    if (loop) loops_.insert(id);
    return id;
}

int SdlAudio::ChannelOf(VoiceId voice) const {
    auto it = channels_.find(voice);
    if (it == channels_.end() || owner_[static_cast<std::size_t>(it->second)] != voice) return -1;
    return it->second;
}

void SdlAudio::Pause(VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) Mix_Pause(c);
}
void SdlAudio::Resume(VoiceId voice) {
    if (auto it = parked_.find(voice); it != parked_.end()) {
        Parked p = it->second;
        parked_.erase(it);
        int channel = StartChannel(p.clip, p.volume, p.loop);
        if (channel < 0) return;
        owner_[static_cast<std::size_t>(channel)] = voice;
        channels_[voice] = channel;
        if (p.loop) loops_.insert(voice);
        return;
    }
    if (int c = ChannelOf(voice); c >= 0) {
        Mix_Resume(c);
        lastSound_ = Clock::now();
    }
}
void SdlAudio::Stop(VoiceId voice) {
    parked_.erase(voice);
    if (int c = ChannelOf(voice); c >= 0) Mix_HaltChannel(c);
    channels_.erase(voice);
    loops_.erase(voice);
}
// Mix_Playing is 1 for a paused channel too, so paused is tested apart.
bool SdlAudio::IsPlaying(VoiceId voice) const {
    int c = ChannelOf(voice);
    return c >= 0 && Mix_Playing(c) && !Mix_Paused(c);
}
bool SdlAudio::IsPaused(VoiceId voice) const {
    if (parked_.count(voice)) return true;
    int c = ChannelOf(voice);
    return c >= 0 && Mix_Playing(c) && Mix_Paused(c);
}

bool SdlAudio::AnyChannelSounding() const {
    for (int c = 0; c < kChannels; ++c)
        if (Mix_Playing(c) && !Mix_Paused(c)) return true;
    return false;
}

void SdlAudio::Update() {
    if (!deviceOpen_) return;
    if (runaway_) {
        Log::Warning("The sound device takes audio faster than it can play it (a null sink?); it is closed "
                     "and the game goes on without sound");
        CloseDevice();
        parked_.clear();
        unusable_ = true;
        // The subsystem too: some drivers keep a thread of their own (device hot-plug polling).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready_ = false;
        return;
    }
    Clock::time_point now = Clock::now();
    if (AnyChannelSounding()) {
        lastSound_ = now;
        return;
    }
    if (std::chrono::duration<double>(now - lastSound_).count() >= idleSeconds) CloseDevice();
}
