#pragma once
// DropBlock: a slot that takes drops. The pressed object moves into this slot (0.2 s tween, made its
// child at once), then the Spawn of `spawnGameObject` runs a "Right" shift. A tray shape (a
// DragHandler) is not taken: its own release puts it back and asks for the shift.
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/pointer_events.hpp"

class Spawn;

class DropBlock : public Component, public DropHandler {
public:
    ObjectRef spawnGameObject;  // the object with the Spawn, set in the scene
    Spawn* spawnScript = nullptr;  // unused

    void OnDrop(const PointerEventData& e) override;
};
