/*
 * Instantiates the first three templates under its own object, once, in Start.
 */
#include "blockpuzzle/block_manager.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void BlockManager::Start() {
    for (std::size_t i = 0; i < 3; ++i) {
        // A list of one entry logs errors for 1 and 2, yet entry 0 is still made.
        if (i >= blocks.size()) {
            Log::Error("BlockManager needs three block templates; entry " + std::to_string(i) + " is missing");
            continue;
        }
        gameObject().engine().Instantiate(blocks[i], &gameObject());  // an empty entry is reported there
    }
}
