/*
 * Spreads the keys over time: Start feeds the first directly and schedules the others, and each
 * passes through Feed to Controller::BlockSpawn.
 */
#include "blockpuzzle/conveyor_starter.hpp"

#include "blockpuzzle/controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

void ConveyorStarter::Start() {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == 0) {
            Feed(keys[0]);
            continue;
        }
        std::string key = keys[i];
        // Delays count from Start, not from the previous key: with the defaults, 0.7 and 1.4
        // seconds. The key is captured by value because the local ends with this pass.
        Invoke(interval * static_cast<double>(i), [this, key] { Feed(key); });
    }
}

void ConveyorStarter::Feed(const std::string& key) {
    GameObject* o = controller.Get();
    Controller* c = o ? o->GetComponent<Controller>() : nullptr;
    if (!c) {
        Log::Error("ConveyorStarter has no controller with a Controller; set it in the scene");
        return;
    }
    c->BlockSpawn(key);
}
