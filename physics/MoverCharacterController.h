#pragma once
// MoverCharacterController: the character controller of kind 0. It keeps a kit body for the
// character and moves it with a CharacterMover that sweeps the character's shape through the
// world, slides along obstacles, climbs steps and detects ground support. The work is spread
// over the physics step through four callbacks of the PhysicsTaskRunner: the move (list 0,
// parallel, before the step), its application to the body (list 1, in order), the support
// read-back (list 2, parallel, after the step) and its commit (list 3, in order). A handler on
// the world's post-collide signal hands the mover's contacts to the world's contact dispatch.
// It also keeps a smoothed height that follows steps and slopes through a damped spring.
//
// Made and attached by the body interface (see CharacterController). The parallel callbacks of
// all controllers run at once and only read the world (shared access); the in-order ones change
// the body under the world's exclusive access. Attach and Detach run outside the step.
#include "host/kit/kit_math.h"
#include "physics/CharacterController.h"
#include "physics/MoverStep.h"
#include "platform/core/Vector3.h"

#include <cstdint>

class CharacterMover;
namespace kit {
class World;
}

class MoverCharacterController final : public CharacterController {
public:
    explicit MoverCharacterController(const CharacterControllerRecord& record);
    ~MoverCharacterController() override;

    bool Attach(bool addToWorld, int32_t world) override;
    void Detach() override;
    bool GetSupportInfo(SupportInfo* out) override;
    bool RequestSupportCheck() override;
    bool OnReconfigure(const BodyShapeDesc& desc) override;
    void ReplaceMover(CharacterMover* mover) override;
    bool IsSupported() override;
    bool SetMoverParams(const MoverParams& params) override;

    CharacterMover* Mover() const { return m_mover; }
    float SmoothedHeight() const { return m_smoothedHeight; }
    float HeightOffset() const { return m_heightOffset; }
    float SpringPosition() const { return m_springPosition.y; }
    bool ResultReady() const { return m_resultReady != 0; }
    kit::Vec4 PendingVector() const { return m_pending; }

    // The four step callbacks (PhysicsCallback functions; the user data is the controller).
    static void PreStepMove(void* controller, void* argument, void* value1, void* value2);
    static void PreStepApply(void* controller, void* argument, void* value1, void* value2);
    static void PostStepReadBack(void* controller, void* argument, void* value1, void* value2);
    static void PostStepCommit(void* controller, void* argument, void* value1, void* value2);
    // The post-collide handler: the mover's contacts go to the world's contact dispatch.
    static void OnPostCollide(void* controller, kit::World* world);

    // Tests: the pending vector the next apply hands to the body, and the smoothed state.
    void SetPendingForTest(kit::Vec4 pending, kit::Vec4 position)
    {
        m_pending = pending;
        m_resultPosition = position;
        m_resultReady = 1;
    }

private:
    bool CreateBody(bool addToWorld);
    bool Register();
    void Unregister();
    // The mover input from the body's pose; false when the body is invalid or not simulated.
    bool BuildInput(MoverStepInput* input, Vector3* rotation, bool* simulated, bool* valid);
    float ScaledDelta() const;
    void ResetSpring(float height);
    void ApplyResult(bool resetFirst);

    CharacterMover* m_mover = nullptr;
    int32_t m_moverKind = 0;
    uint8_t m_resultReady = 0;
    uint8_t m_stepFlag = 0;
    bool m_registered = false;
    float m_smoothedHeight = 0.0f;
    float m_heightOffset = 0.0f;
    kit::Vec4 m_springPosition;
    kit::Vec4 m_springVelocity;
    kit::Vec4 m_resultPosition;
    Vector3 m_resultRotation;
    kit::Vec4 m_pending;
};
