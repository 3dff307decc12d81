#pragma once
// LaunchMotion: throws its character along a vertical arc with horizontal travel, turning it
// toward a facing yaw, as its parameter row (data table 672) and construction record say. Built
// by battle actions in an ActionMotionSlot's storage, and the base of combat's launch kinds,
// which override its stage operations. Main thread.
#include "game/services/ActionMotion.h"
#include "platform/core/EasedValue.h"

class LaunchMotion : public ActionMotionBase {
public:
    static constexpr uint32_t kParameterTable = 672;
    // Phases.
    static constexpr uint32_t kRising = 1;
    static constexpr uint32_t kLandingWait = 2;
    static constexpr uint32_t kLanded = 3;
    // Launch flag bits.
    static constexpr uint32_t kStopRequested = 1;
    static constexpr uint32_t kFinished = 2;
    static constexpr uint32_t kHorizontalOff = 4;
    static constexpr uint32_t kLaunchedDownward = 8;

    explicit LaunchMotion(const LaunchMotionRecord& record);
    // Lets the character's vertical-motion record go (block bit 6, the downward flag).
    ~LaunchMotion() override;

    void Start() override;
    void Finish() override;
    void Update(const DeltaTimer& timer) override;
    bool IsActive() const override { return (m_launchFlags & kFinished) == 0; }
    bool IsDone() const override { return (m_launchFlags & kStopRequested) != 0 || !IsActive(); }
    bool UsesAbsolutePosition() const override;
    bool IsInCustomFall() const override;
    bool ControlsFacing() const override;
    float GetFacingYaw() const override;
    void GetFrameDisplacement(Vector3* out) const override { *out = m_displacement; }
    void GetTravelDirection(Vector3* out) const override;

    // The stage operations combat's kinds may override.
    virtual void RequestStop() { m_launchFlags |= kStopRequested; }
    virtual float EffectiveSpeed() const;
    virtual bool HasEnded() const;
    virtual void CorrectDisplacement(Vector3* displacement) const;
    virtual void Land();
    virtual void BeginLandingWait();
    virtual float Distance() const;
    virtual float Height() const;
    virtual float VerticalSpeed() const;
    virtual float Gravity() const;
    virtual bool TravelsForward() const;
    virtual bool HasVerticalParameters() const;

    uint32_t GetPhase() const { return m_phase; }
    uint32_t GetLaunchFlags() const { return m_launchFlags; }
    float GetHorizontalSpeed() const { return m_speed; }
    float GetRisingTime() const { return m_risingTime; }

protected:
    uint32_t Owner() const { return m_parameters.owner; }

private:
    float Vary(float value, float randomFactor) const;

    EasedValue m_facing;
    WorldPosition m_start;
    Vector3 m_displacement;
    uint32_t m_phase = kRising;
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    float m_initialSpeed = 0.0f;
    float m_risingTime = 0.0f;
    float m_startYaw = 0.0f;
    float m_targetYaw = 0.0f;
    float m_landingWait = 0.0f;
    float m_elapsed = 0.0f;
    float m_maxDistance = 0.0f;
    float m_travelled = 0.0f;
    uint32_t m_launchFlags = 0;
};
