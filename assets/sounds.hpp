#pragma once
// The game's four sounds, synthesized at start-up (no sound files): a short looping tune for
// "bg_music" and the effects "match", "wrong_match" and "game_over".
#include <memory>
#include <string>

#include "platform/audio/audio_clip.hpp"

namespace Assets {
/// The clip for one of the sound names, made on first use and shared afterwards; nullptr for an
/// unknown name.
std::shared_ptr<const AudioClip> SoundClip(const std::string& name);
}  // namespace Assets
