/*
 * Gives each named sound an audio source of its own and plays, stops or pauses it by name. Awake
 * must run before the first Play, because until then the source pointers are null and requests do
 * nothing.
 */
#include "shell/audio_manager.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace Match3 {

AudioManager* AudioManager::instance = nullptr;

void AudioManager::Awake() {
    // Leaves before any source is made, so the duplicate stays silent.
    if (instance && instance != this) {
        gameObject().engine().Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().engine().DontDestroyOnLoad(&gameObject());
    for (Sound& s : sounds) {
        AudioSource& src = gameObject().AddComponent<AudioSource>();
        s.source = &src;
        src.clip = s.clip;
        src.volume = s.volume;
        src.pitch = s.pitch;
        src.loop = s.loop;
    }
}

void AudioManager::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the live manager.
    if (instance == this) instance = nullptr;
}

// With duplicate names the first one wins.
AudioManager::Sound* AudioManager::Find(const std::string& name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    Log::Warning("Sound clip " + name + " not found");
    return nullptr;
}

void AudioManager::Play(const std::string& name) {
    if (Sound* s = Find(name); s && s->source) s->source->Play();
}

void AudioManager::Stop(const std::string& name) {
    if (Sound* s = Find(name); s && s->source) s->source->Stop();
}

void AudioManager::Pause(const std::string& name) {
    if (Sound* s = Find(name); s && s->source && s->source->isPlaying()) s->source->Pause();
}

}  // namespace Match3
