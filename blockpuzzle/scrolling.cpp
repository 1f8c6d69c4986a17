/*
 * Sets a velocity once at scene start and leaves the movement to the physics body; without a body
 * it only logs an error.
 */
#include "blockpuzzle/scrolling.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics2d/rigidbody2d.hpp"

void scrolling::Start() {
    rb2d = gameObject().GetComponent<Rigidbody2D>();
    if (!rb2d) {
        Log::Error("scrolling on \"" + gameObject().name + "\" needs a Rigidbody2D");
        return;
    }
    rb2d->SetVelocity({-1.5f, 0.0f});
}
