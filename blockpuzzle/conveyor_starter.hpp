#pragma once
// ConveyorStarter: fills the slots when the scene starts by asking the Controller of `controller`
// for each key of `keys` in turn, `interval` seconds apart (the first at once).
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"

class ConveyorStarter : public Component {
public:
    ObjectRef controller;  // the object with the Controller, set in the scene
    std::vector<std::string> keys{"BlockLeft", "BlockMiddle", "BlockRight"};
    double interval = 0.7;

    void Start() override;

private:
    void Feed(const std::string& key);
};
