#include "blockpuzzle/scrolling.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics2d/rigidbody2d.hpp"

void scrolling::Start() {
    rb2d_ = gameObject().GetComponent<Rigidbody2D>();
    if (!rb2d_) {
        Log::Error("scrolling on \"" + gameObject().name + "\" needs a Rigidbody2D");
        return;
    }
    rb2d_->SetVelocity({-1.5f, 0.0f});
}
