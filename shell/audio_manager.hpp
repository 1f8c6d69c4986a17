#pragma once
// Match3::AudioManager: the one live manager of the named sounds. It survives scene loads; a copy
// that a reloaded scene brings destroys itself. Callers check the sound's gating flag first.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/engine/component.hpp"

namespace Match3 {

class AudioManager : public Component {
public:
    struct Sound {
        std::string name;                        // compared exactly
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;                     // 0..1
        float pitch = 1.0f;                      // 0.1..3
        AudioSource* source = nullptr;           // made at creation; lives as long as the manager
        bool loop = false;
    };

    std::vector<Sound> sounds;
    /// The live manager, or nullptr before the first one is created (and after it is destroyed).
    static AudioManager* instance;

    void Play(const std::string& name);
    void Stop(const std::string& name);
    void Pause(const std::string& name);

    void Awake() override;
    void OnDestroy() override;

private:
    Sound* Find(const std::string& name);
};

}  // namespace Match3
