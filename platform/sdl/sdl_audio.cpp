#include "platform/sdl/sdl_audio.hpp"

#include <string>

#include "platform/engine/log.hpp"

namespace {
constexpr int kChannels = 16;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) != 0) {
        Log::Warning(std::string("No sound device could be opened (") + SDL_GetError() +
                     "); the game goes on without sound");
        return false;
    }
    Mix_AllocateChannels(kChannels);
    owner_.assign(kChannels, 0);
    open_ = true;
    return true;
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

VoiceId SdlAudio::Play(std::shared_ptr<const AudioClip> clip, float volume, float, bool loop) {
    if (!open_ || !clip || clip->samples.empty()) return 0;
    Mix_Chunk* chunk = Chunk(clip);
    int channel = chunk ? Mix_PlayChannel(-1, chunk, loop ? -1 : 0) : -1;
    if (channel < 0 || channel >= kChannels) return 0;
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
    VoiceId id = next_++;
    owner_[static_cast<std::size_t>(channel)] = id;
    channels_[id] = channel;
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
    if (int c = ChannelOf(voice); c >= 0) Mix_Resume(c);
}
void SdlAudio::Stop(VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) Mix_HaltChannel(c);
    channels_.erase(voice);
}
// Mix_Playing is 1 for a paused channel too, so paused is tested apart.
bool SdlAudio::IsPlaying(VoiceId voice) const {
    int c = ChannelOf(voice);
    return c >= 0 && Mix_Playing(c) && !Mix_Paused(c);
}
bool SdlAudio::IsPaused(VoiceId voice) const {
    int c = ChannelOf(voice);
    return c >= 0 && Mix_Playing(c) && Mix_Paused(c);
}
