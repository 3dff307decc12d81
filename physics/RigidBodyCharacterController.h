#pragma once
// RigidBodyCharacterController: the character controller of kind 1. Its body is a kit character
// body (a dynamic body that never turns) in the controller's world; the world's step signals
// drive it: before the step it takes the slope limit and the step's time, after the step it
// checks the body's support and hands the body its new velocity, the wanted velocity with the
// part into supporting ground removed.
//
// Made and attached by the body interface (see CharacterController); the step handlers run on
// the stepping thread inside the step and read the wanted velocity and rising byte that game
// threads write under the world's exclusive lock.
#include "host/kit/kit_math.h"
#include "host/kit/kit_world.h"
#include "physics/CharacterController.h"

#include <cstdint>

namespace kit {
class CharacterBody;
class World;
}  // namespace kit

class RigidBodyCharacterController final : public CharacterController {
public:
    explicit RigidBodyCharacterController(const CharacterControllerRecord& record) : CharacterController(record) {}
    ~RigidBodyCharacterController() override;

    bool Attach(bool addToWorld, int32_t world) override;
    void Detach() override;
    // Supported state 2 (standing on walkable ground).
    bool IsSupported() override { return m_supportState == 2; }

    // 0 unsupported, 1 sliding, 2 supported: the last post-step check.
    uint8_t SupportState() const { return m_supportState; }
    kit::Vec4 SurfaceNormal() const { return m_surfaceNormal; }

private:
    bool CreateBody(bool addToWorld);
    static void OnPreStep(void* object, kit::World* world, const kit::StepInfo& step);
    static void OnPostStep(void* object, kit::World* world, const kit::StepInfo& step);
    static void OnPostSolve(void* object, kit::World* world);
    bool BodySimulated(const kit::World& world) const;

    kit::CharacterBody* m_character = nullptr;
    kit::StepInfo m_step;
    uint8_t m_supportState = 0;
    kit::Vec4 m_surfaceNormal;
    bool m_subscribed = false;
};
