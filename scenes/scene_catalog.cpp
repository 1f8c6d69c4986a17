#include "scenes/scene_catalog.hpp"

#include "assets/sounds.hpp"
#include "platform/engine/engine.hpp"
#include "shell/audio_manager.hpp"

namespace Scenes {

void RegisterAll(Engine& engine) {
    engine.RegisterScene("Home", BuildHome);
    engine.RegisterScene("Match3", BuildMatch3);
    engine.RegisterScene("BlockPuzzle", BuildBlockPuzzle);
    engine.RegisterScene("BubbleShooter", BuildBubbleShooter);
    engine.RegisterScene("FlappyBirdPink", BuildFlappyBirdPink);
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
