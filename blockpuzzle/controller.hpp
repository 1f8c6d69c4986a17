#pragma once
// Controller of the block-puzzle prototype: feeds the three slots from the block templates
// ("BlockLeft", "BlockMiddle", "BlockRight"; see Conveyor). Needs at least one template.
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/prefab.hpp"

class Controller : public Component {
public:
    std::vector<Prefab> blockPrefab = std::vector<Prefab>(3);  // block templates, filled in the scene
    ObjectRef leftBlock, middleBlock, rightBlock;               // the slot objects

    /// Runs the shift named by blockPosition with a template picked uniformly at random; any other
    /// key writes only the debug lines.
    void BlockSpawn(std::string blockPosition);
};
