#pragma once
// A box collider: a rectangle of `size` (the object's rectangle size when left at zero) centred on
// the object plus `offset`, in the parent's units. It joins the object's Rigidbody2D; an object
// without one gets a static Rigidbody2D at the collider's creation step.
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/physics2d/rigidbody2d.hpp"
#include "platform/engine/vec2.hpp"

class b2Fixture;

class BoxCollider2D : public Component {
public:
    Vec2 size{};           // zero: taken from the object's rectangle at the creation step
    Vec2 offset{};
    float density = 1.0f;
    float friction = 0.4f;
    float restitution = 0.0f;

    float width() const { return size.x; }

    void Awake() override;
    void OnDestroy() override;

private:
    b2Fixture* fixture_ = nullptr;
    Ref<Rigidbody2D> body_;
};
