/*
 * Ties one Box2D body to a scene object through creation, settings changes, enabling and
 * destruction. EnsureBody makes the body once, whether Awake or a collider asks first, and
 * registers it so the world's step can apply settings and exchange positions with the object.
 * Without a body, enabling and SetVelocity do nothing.
 */
#include "platform/physics2d/rigidbody2d.hpp"

#include <box2d/box2d.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics2d/physics2d_world.hpp"

namespace {
b2BodyType ToBox2D(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_dynamicBody;
}
}  // namespace

b2Body* Rigidbody2D::EnsureBody() {
    if (body_) return body_;
    if (world_) return nullptr;  // made once and since gone with its world
    Physics2DWorld* world = gameObject().engine().Service<Physics2DWorld>();
    if (!world) {
        Log::Error("Rigidbody2D on \"" + gameObject().name +
                   "\" has no physics world: provide a Physics2DWorld to the engine before the scene loads");
        return nullptr;
    }
    world_ = world;
    const RectTransform& r = gameObject().rect;
    b2BodyDef def;
    def.type = ToBox2D(bodyType);
    def.position.Set(r.anchoredPosition.x, r.anchoredPosition.y);
    // Degrees to radians: a rotation of 90 becomes about 1.5708.
    def.angle = r.rotation / 57.29577951308232f;
    def.gravityScale = gravityScale;
    def.fixedRotation = fixedRotation;
    def.enabled = gameObject().activeInHierarchy();
    body_ = world->world_->CreateBody(&def);
    // Matches the body's starting pose, so the first step sees no move and does not teleport it.
    written_ = r.anchoredPosition;
    writtenRotation_ = r.rotation;
    world->Register(this);
    return body_;
}

void Rigidbody2D::Awake() { EnsureBody(); }

// Needs a non-null body_; the world's OneStep checks that before calling.
void Rigidbody2D::ApplySettings() {
    if (body_->GetType() != ToBox2D(bodyType)) body_->SetType(ToBox2D(bodyType));
    if (body_->GetGravityScale() != gravityScale) body_->SetGravityScale(gravityScale);
    if (body_->IsFixedRotation() != fixedRotation) body_->SetFixedRotation(fixedRotation);
}

void Rigidbody2D::OnEnable() {
    if (body_) body_->SetEnabled(true);
}

void Rigidbody2D::OnDisable() {
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    if (body_ && world_) {
        world_->Unregister(this);
        world_->world_->DestroyBody(body_);  // its fixtures go with it
    }
    // world_ stays set here, so a later EnsureBody returns null instead of making a second body.
    body_ = nullptr;
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return {};
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!body_) return;
    body_->SetLinearVelocity(b2Vec2(v.x, v.y));
    // Box2D wakes a body by itself only for a non-zero velocity; this covers zero too.
    body_->SetAwake(true);
}
