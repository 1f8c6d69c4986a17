#pragma once
// A 2-D rigid body on a scene object. Its body is made at the creation step in the engine's
// Physics2DWorld (none provided: an error is logged and the component does nothing) at the
// object's anchored position; it follows the object while the object is shown and goes with it.
#include "platform/engine/component.hpp"
#include "platform/engine/vec2.hpp"

class b2Body;
class Physics2DWorld;

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody2D : public Component {
public:
    // Read at the creation step and again before every physics step.
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1.0f;
    bool fixedRotation = false;

    /// Linear velocity in the parent's units per second (zero without a body).
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The Box2D body, made on first use by the body's own creation step or by a collider's.
    b2Body* EnsureBody();

private:
    friend class Physics2DWorld;
    void ApplySettings();
    Physics2DWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    Vec2 written_;  // the anchored position the world last wrote (or took)
    float writtenRotation_ = 0.0f;
};
