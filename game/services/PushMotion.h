#pragma once
// PushMotion (kind 1): slides its character at a set speed along a travel yaw, optionally for
// a limited time, keeping it on the ground when it was not falling as the slide began. Built in
// an ActionMotionSlot's storage by ActionMotionSlot::Replace. Main thread.
#include "game/services/ActionMotion.h"

class PushMotion final : public ActionMotionBase {
public:
    explicit PushMotion(const ActionMotionDescription& description);

    void Start() override;
    void Finish() override;
    void Update(const DeltaTimer& timer) override;
    bool IsActive() const override { return m_finished == 0; }
    bool IsDone() const override { return !IsActive(); }
    void GetFrameDisplacement(Vector3* out) const override { *out = m_displacement; }
    void GetTravelDirection(Vector3* out) const override;

    float GetSpeed() const { return m_speed; }
    float GetElapsed() const { return m_elapsed; }

private:
    uint32_t m_owner;
    float m_initialSpeed;
    float m_acceleration = 0.0f;
    float m_verticalSpeed;
    float m_gravity = 0.0f;
    float m_travelYaw;
    float m_timeLimit;
    float m_initialAdvance;
    uint8_t m_stickToGround;
    Vector3 m_displacement;
    float m_yaw = 0.0f;
    float m_speed = 0.0f;
    float m_elapsed = 0.0f;
    uint8_t m_finished = 0;
};
