/*
 * Drives at most one backend voice per source, remembered in voice_, where 0 means none.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void AudioSource::Play() {
    AudioBackend& audio = gameObject().engine().audio();
    if (voice_ && audio.IsPaused(voice_)) {
        audio.Resume(voice_);
        return;
    }
    if (voice_) audio.Stop(voice_);
    voice_ = 0;
    // The old voice is already stopped here, so a source whose clip was removed falls silent.
    if (!clip) {
        Log::Warning("Audio source on \"" + gameObject().name + "\" has no clip");
        return;
    }
    voice_ = audio.Play(clip, volume, pitch, loop);
}

void AudioSource::Stop() {
    if (voice_) gameObject().engine().audio().Stop(voice_);
    voice_ = 0;
}

void AudioSource::Pause() {
    if (voice_) gameObject().engine().audio().Pause(voice_);
}

// A voice that finished by itself keeps its id in voice_, so the backend must be asked too.
bool AudioSource::isPlaying() const { return voice_ && gameObject().engine().audio().IsPlaying(voice_); }
bool AudioSource::isPaused() const { return voice_ && gameObject().engine().audio().IsPaused(voice_); }
