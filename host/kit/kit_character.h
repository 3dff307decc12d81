#pragma once
// The kit's character rigid body: a dynamic body that never turns, whose program sets its
// velocity every step and asks whether it stands on ground it may walk on.
//
// Made and released with the world's exclusive access; `CheckSupport` reads the world and is
// meant for the step's post-step signal (or any time no writer runs). Reference counted: the
// last release destroys the body.
#include "host/kit/kit_math.h"
#include "host/kit/kit_runtime.h"
#include "host/kit/kit_world.h"

#include <cstdint>

namespace kit {

enum class SupportState : uint8_t { Unsupported = 0, Sliding = 1, Supported = 2 };

class CharacterBody final : public RefCounted {
public:
    // The collision filter word every character body carries: every layer bit, no group.
    static constexpr uint32_t kFilterInfo = 0x3FFFFFF0;
    // Ground steeper than this (cosine of the angle to up) is slid on, not stood on.
    static constexpr float kDefaultMaxSlopeCos = 0.70710678f;

    // A dynamic body of `shape` with the given mass and angular factor 0, added to the world.
    // Null when the body cannot be made (bad values, a full world).
    static CharacterBody* Create(Shape* shape, World& world, const double position[3], Quat rotation, float mass,
                                 uint64_t userData = 0);

    BodyId Body() const { return m_body; }
    World& GetWorld() const { return m_world; }

    // Values outside -1..1 or not finite are refused.
    bool SetMaxSlopeCos(float cosine);
    float MaxSlopeCos() const { return m_maxSlopeCos; }

    // Where the body stands: from its contact points of the last step and a short sweep of
    // its shape down, the most upward surface normal decides: supported when it is within the
    // slope limit, sliding when it points up but steeper, unsupported when nothing is below.
    // `surfaceNormal` (optional) gets that normal (zero when unsupported).
    SupportState CheckSupport(const StepInfo& step, Vec4* surfaceNormal = nullptr) const;

    // The body's new linear velocity, exactly as given; `rising` is kept for the callers.
    bool SetLinearVelocity(Vec4 velocity, bool rising);
    bool Rising() const { return m_rising; }

protected:
    ~CharacterBody() override;

private:
    CharacterBody(World& world, BodyId body) : m_world(world), m_body(body) {}
    World& m_world;
    BodyId m_body;
    float m_maxSlopeCos = kDefaultMaxSlopeCos;
    bool m_rising = false;
};

}  // namespace kit
