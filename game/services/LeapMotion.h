#pragma once
// LeapMotion (kind 2): leaps its character onto a target point over the duration of its
// parameter row (data table 816), landing on the ground found under the aim point or, without
// ground, above the target. Holds one reference of its target point. Built in an
// ActionMotionSlot's storage by ActionMotionSlot::Replace. Main thread.
#include "game/services/ActionMotion.h"

class LeapMotion final : public ActionMotionBase {
public:
    static constexpr uint32_t kParameterTable = 816;
    // Flag bits.
    static constexpr uint32_t kNoGround = 1;
    static constexpr uint32_t kInReach = 2;
    static constexpr uint32_t kFinished = 4;

    explicit LeapMotion(const ActionMotionDescription& description);
    ~LeapMotion() override;

    void Start() override;
    void Finish() override;
    void Update(const DeltaTimer& timer) override;
    bool IsActive() const override { return (m_flags & kFinished) == 0; }
    bool IsDone() const override { return !IsActive(); }
    void GetFrameDisplacement(Vector3* out) const override { *out = m_displacement; }
    void GetTravelDirection(Vector3* out) const override { *out = m_direction; }

    uint32_t GetFlags() const { return m_flags; }
    const WorldPosition& GetLandingPoint() const { return m_landing; }

private:
    bool ComputeLanding(const WorldPosition& own, const WorldPosition& target, float dt, float remainingReach);

    uint32_t m_owner;
    uint32_t m_word;
    TargetPoint* m_target;
    uint32_t m_rowId;
    float m_initialAdvance;
    uint32_t m_recordedIds[2] = {};
    Vector3 m_displacement;
    float m_elapsed = 0.0f;
    WorldPosition m_landing;
    Vector3 m_direction;
    float m_speed = 0.0f;
    float m_travelled = 0.0f;
    uint32_t m_flags = 0;
};
