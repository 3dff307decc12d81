#pragma once
// RigidBody: a body the physics world drives (a loose prop, a thrown object): its linear and
// angular velocity as gameplay sets them or the world reports them. Reference counted; held by
// the rigid-body component of its entity. Until a physics world moves it, the velocities are
// only what was set.
#include "physics/CollisionBody.h"
#include "platform/core/Vector3.h"

class RigidBody : public CollisionBody {
public:
    static constexpr int32_t kObjectKind = 3;

    RigidBody() : CollisionBody(kObjectKind) {}

    Vector3 linearVelocity;
    Vector3 angularVelocity;  // radians per second about each axis
};
