/*
 * Scales the turn by the frame's duration, so a 0.02 s frame turns it by -4 degrees.
 */
#include "shell/loading.hpp"

#include "platform/engine/engine.hpp"

namespace Match3 {

void Loading::Start() { rectComponent = &gameObject().rect; }

void Loading::Update() {
    if (!rectComponent) return;
    rectComponent->rotation += rotateSpeed * static_cast<float>(gameObject().engine().time().deltaTime);
}

}  // namespace Match3
