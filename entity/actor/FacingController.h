#pragma once
// FacingController: turns a character toward a target facing over a time rather than at once.
// The turn duration comes from one of eleven levels: reasons switch levels on, the highest active
// reason wins, and each level reads its duration from a column of the character's movement row
// (level 10 uses the custom duration). Only the yaw is interpolated; while a turn runs the
// current rotation carries the yaw alone. Kept by value in the character component; main thread.
#include <cstdint>

#include "platform/core/EasedValue.h"

struct DataRow;

class FacingController {
public:
    static constexpr uint32_t kLevelCount = 11;
    static constexpr uint32_t kCustomLevel = 10;
    // Turns to a target closer than this are ignored unless exact.
    static constexpr float kMinimumTurn = 3.14159265358979323846f / 180.0f;

    // Stores the rotation wrapped into [-pi, pi]; a rotation with a component that is not a
    // finite number becomes (0, 0, 0).
    void SetCurrentRotation(float x, float y, float z);
    // Starts a turn from the current rotation; one whose yaw is already there completes at once.
    void StartTurn(float duration);
    // A new target; one within a degree (exact: within the float epsilon) of the old one's yaw
    // changes nothing.
    void SetTargetRotation(float x, float y, float z, bool exact);
    // Sets the current rotation and restarts the turn when one is running or the target is a
    // degree or more away.
    void SetRotationAndRetarget(float x, float y, float z);
    // Switches a reason (0 to 10) on or off; a change of the level restarts a running turn with
    // the new level's duration. Reasons above 10 are refused.
    void SetReason(uint32_t reason, bool on);
    // Stores the movement row and re-reads the active level's duration.
    void SetRow(const DataRow* movementRow);
    void Update(float timeStep);

    bool IsTurning() const { return m_turn.duration > 0.0f && m_turn.duration > m_turn.elapsed; }
    // The duration of a level from the row (or the custom duration for level 10).
    float GetLevelDuration(uint32_t level) const;

    const float* GetCurrentRotation() const { return m_current; }
    const float* GetTargetRotation() const { return m_target; }
    float GetCurrentYaw() const { return m_current[1]; }
    float GetTargetYaw() const { return m_target[1]; }
    uint32_t GetReasonMask() const { return m_reasonMask; }
    uint32_t GetActiveLevel() const { return m_activeLevel; }
    float GetActiveDuration() const { return m_activeDuration; }
    const EasedValue& GetTurn() const { return m_turn; }
    const DataRow* GetRow() const { return m_row; }

    void SetCurveKind(int32_t curve) { m_curveKind = curve; }
    // Takes effect for level 10 at the next level change or row change.
    void SetCustomDuration(float duration) { m_customDuration = duration; }

private:
    bool YawReached() const;

    const DataRow* m_row = nullptr;
    float m_current[3] = {};
    float m_target[3] = {};
    float m_start[3] = {};
    uint32_t m_reasonMask = 0;
    EasedValue m_turn;
    int32_t m_curveKind = EasedValue::kLinear;
    float m_activeDuration = 0.0f;
    uint32_t m_activeLevel = 0;
    float m_customDuration = 0.0f;
};
