#include "platform/physics2d/physics2d_world.hpp"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/physics2d/rigidbody2d.hpp"

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

Physics2DWorld::Physics2DWorld(Vec2 gravity, double fixedStep)
    : world_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))), fixedStep_(fixedStep > 0 ? fixedStep : 1.0 / 60.0) {}

Physics2DWorld::~Physics2DWorld() {
    // Bodies that outlive the world (their engine ends later) must not touch it again.
    for (Rigidbody2D* b : bodies_) {
        b->body_ = nullptr;
        b->world_ = nullptr;
    }
}

Vec2 Physics2DWorld::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void Physics2DWorld::Register(Rigidbody2D* body) { bodies_.push_back(body); }

void Physics2DWorld::Unregister(Rigidbody2D* body) { std::erase(bodies_, body); }

void Physics2DWorld::Step(double dt) {
    carried_ += dt;
    int steps = 0;
    // The small tolerance keeps a frame of exactly one step from leaving a step's worth of rounding behind.
    while (carried_ >= fixedStep_ - 1e-9) {
        if (steps == maxStepsPerCall) {
            carried_ = 0.0;
            break;
        }
        // Most scenes have no bodies: then a step only counts.
        if (!bodies_.empty()) OneStep();
        ++steps_;
        carried_ -= fixedStep_;
        ++steps;
    }
    if (carried_ < 0.0) carried_ = 0.0;
}

void Physics2DWorld::OneStep() {
    // Objects that components moved since the last step take their bodies along (teleport), and
    // settings changed after the creation step (AddComponent outside a scene build runs it at
    // once) reach the body here.
    for (Rigidbody2D* b : bodies_) {
        if (!b->body_) continue;
        b->ApplySettings();
        GameObject& o = b->gameObject();
        if (o.rect.anchoredPosition != b->written_ || o.rect.rotation != b->writtenRotation_) {
            b->body_->SetTransform(b2Vec2(o.rect.anchoredPosition.x, o.rect.anchoredPosition.y),
                                   o.rect.rotation / kRadToDeg);
            b->body_->SetAwake(true);
            b->written_ = o.rect.anchoredPosition;
            b->writtenRotation_ = o.rect.rotation;
        }
    }
    world_->Step(static_cast<float>(fixedStep_), kVelocityIterations, kPositionIterations);
    for (Rigidbody2D* b : bodies_) {
        if (!b->body_ || b->body_->GetType() == b2_staticBody || !b->body_->IsEnabled()) continue;
        GameObject& o = b->gameObject();
        b2Vec2 p = b->body_->GetPosition();
        o.rect.anchoredPosition = {p.x, p.y};
        o.rect.rotation = b->body_->GetAngle() * kRadToDeg;
        b->written_ = o.rect.anchoredPosition;
        b->writtenRotation_ = o.rect.rotation;
    }
}
