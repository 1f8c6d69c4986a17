#include "platform/physics2d/box_collider2d.hpp"

#include <box2d/box2d.h>

#include "platform/engine/log.hpp"

void BoxCollider2D::Awake() {
    GameObject& o = gameObject();
    if (size.x == 0.0f && size.y == 0.0f) size = o.rect.size;
    Rigidbody2D* rb = o.GetComponent<Rigidbody2D>();
    bool madeBody = false;
    if (!rb) {
        rb = &o.AddComponent<Rigidbody2D>();  // in a running scene its creation step runs at once
        rb->bodyType = BodyType::Static;
        madeBody = true;
    }
    body_ = rb;
    b2Body* body = rb->EnsureBody();
    if (body && madeBody) body->SetType(b2_staticBody);  // before the fixture, so it gets no mass
    if (!body) return;  // the rigid body has said why
    if (size.x <= 0.0f || size.y <= 0.0f) {
        Log::Error("BoxCollider2D on \"" + o.name + "\" has no area; give it a positive size");
        return;
    }
    b2PolygonShape box;
    box.SetAsBox(size.x / 2.0f, size.y / 2.0f, b2Vec2(offset.x, offset.y), 0.0f);
    b2FixtureDef def;
    def.shape = &box;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    fixture_ = body->CreateFixture(&def);
}

void BoxCollider2D::OnDestroy() {
    // A destroyed object takes its body, and the body its fixtures; only a collider removed from a
    // living body would need to go alone, and components are not removed on their own.
    fixture_ = nullptr;
}
