/*
 * Loads a scene only when the selected object's name is one of four listed here. With nothing
 * selected the name is empty, matches none, and the request is just logged.
 */
#include "shell/controller.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/event_system.hpp"

namespace MultiApps {

void Controller::LoadScene() {
    Engine& engine = gameObject().engine();
    GameObject* selected = engine.events().selected().Get();
    std::string name = selected ? selected->name : std::string();
    if (name == "BlockPuzzle" || name == "Match3" || name == "BubbleShooter" || name == "FlappyBirdPink") {
        engine.LoadScene(name);
        return;
    }
    Log::Info("NONE");
}

}  // namespace MultiApps
