/*
 * Ties scene names to the functions that lay the scenes out, and adds two shared objects to a
 * scene: the manager under a canvas and the audio manager at the top level. Registering builds
 * nothing; a layout runs when the engine loads its scene. Settings reach only the layouts whose
 * callbacks carry them.
 */
#include "scenes/scene_catalog.hpp"

#include "assets/sounds.hpp"
#include "platform/engine/engine.hpp"
#include "shell/audio_manager.hpp"
#include "shell/manager.hpp"

namespace Scenes {

void RegisterAll(Engine& engine, const GameSettings& settings) {
    // The settings are captured by value because the callback runs after this call has returned,
    // when a defaulted argument no longer exists.
    engine.RegisterScene("Home", [settings](Engine& e) { BuildHome(e, settings); });
    engine.RegisterScene("Match3", [settings](Engine& e) { BuildMatch3(e, settings); });
    engine.RegisterScene("BlockPuzzle", BuildBlockPuzzle);
    engine.RegisterScene("BubbleShooter", BuildBubbleShooter);
    engine.RegisterScene("FlappyBirdPink", BuildFlappyBirdPink);
}

void AddManager(GameObject& canvas, const GameSettings& settings) {
    auto& manager = canvas.engine().CreateObject("Manager", &canvas).AddComponent<Match3::Manager>();
    manager.deviceTokenRanges = settings.backend.tokens;
}

void AddAudioManager(Engine& engine) {
    // Built as a template so that the sounds are in place before the manager's creation step,
    // also when it is added outside a scene load.
    engine.Instantiate(Prefab{"AudioManager", [](GameObject& o) {
                                  auto& am = o.AddComponent<Match3::AudioManager>();
                                  struct Spec {
                                      const char* name;
                                      float volume;
                                      bool loop;
                                  };
                                  // Each name serves twice, as the sound's own name and as the key
                                  // of its clip, so both change together. "match", for example,
                                  // plays its clip at volume 0.8 without looping; only "bg_music"
                                  // loops.
                                  for (Spec s : {Spec{"bg_music", 0.5f, true}, Spec{"match", 0.8f, false},
                                                 Spec{"wrong_match", 0.7f, false}, Spec{"game_over", 0.8f, false}}) {
                                      Match3::AudioManager::Sound sound;
                                      sound.name = s.name;
                                      sound.clip = Assets::SoundClip(s.name);
                                      sound.volume = s.volume;
                                      sound.pitch = 1.0f;
                                      sound.loop = s.loop;
                                      am.sounds.push_back(sound);
                                  }
                              }},
                       nullptr);
}

}  // namespace Scenes
