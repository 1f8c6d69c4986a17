#pragma once
// Spawn: the conveyor of the drop path ("Left", "Middle", "Right"; see Conveyor). It picks among the
// first three templates, so it needs at least three.
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/prefab.hpp"

class Spawn : public Component {
public:
    std::vector<Prefab> blockPrefab = std::vector<Prefab>(3);  // block templates, filled in the scene
    ObjectRef LeftBlock, middleBlock, rightBlock;               // the slot objects

    /// Runs the shift named by `name`; any other name writes only the debug lines.
    void spawnBloack(std::string name);
};
