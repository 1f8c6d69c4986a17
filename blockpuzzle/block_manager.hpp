#pragma once
// BlockManager: at scene start, makes entries 0, 1 and 2 of `blocks`, in that order, as its children.
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/prefab.hpp"

class BlockManager : public Component {
public:
    std::vector<Prefab> blocks = std::vector<Prefab>(3);  // block templates, filled in the scene

    void Start() override;
};
