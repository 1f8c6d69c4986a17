#pragma once
// The 2-D physics world (Box2D behind it): rigid bodies and box colliders of scene objects, stepped
// at a fixed rate. A body lives in the units of its object's parent: its position is the object's
// anchored position, so a parent scaled by N canvas units per metre gives bodies metre-sized numbers.
// One world per engine, provided as a service (engine.Service<Physics2DWorld>()); main thread only.
#include <memory>
#include <vector>

#include "platform/engine/vec2.hpp"

class Rigidbody2D;
class BoxCollider2D;
class b2World;

class Physics2DWorld {
public:
    explicit Physics2DWorld(Vec2 gravity = {0.0f, -9.81f}, double fixedStep = 1.0 / 60.0);
    ~Physics2DWorld();
    Physics2DWorld(const Physics2DWorld&) = delete;
    Physics2DWorld& operator=(const Physics2DWorld&) = delete;

    /// Advances by dt seconds of game time in whole fixed steps; the remainder carries to the next
    /// call. Objects moved by components since the last step take their bodies with them; after
    /// the steps every moving body writes its position and rotation back to its object.
    void Step(double dt);
    /// Steps run since the world was made.
    long long stepCount() const { return steps_; }
    double fixedStep() const { return fixedStep_; }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    Vec2 gravity() const;

    /// At most this many fixed steps per call; time beyond them is dropped (a stalled frame does
    /// not make the next one run hundreds of steps).
    int maxStepsPerCall = 8;

private:
    friend class Rigidbody2D;
    friend class BoxCollider2D;
    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);
    void OneStep();

    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    double fixedStep_;
    double carried_ = 0.0;
    long long steps_ = 0;
};
