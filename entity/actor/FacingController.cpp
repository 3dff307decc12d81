#include "entity/actor/FacingController.h"

#include <bit>
#include <cmath>

#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"

namespace {

// Float column of the movement row that holds each level's turn duration (level 10: custom).
constexpr uint32_t kFacingLevelColumns[FacingController::kLevelCount - 1] = {4, 29, 54, 33, 25, 47, 31, 6, 7, 5};

}  // namespace

float FacingController::GetLevelDuration(uint32_t level) const
{
    if (level >= kCustomLevel) {
        return m_customDuration;
    }
    return RowFloat(m_row, kFacingLevelColumns[level]);
}

bool FacingController::YawReached() const
{
    return std::fabs(WrapAngle(m_target[1] - m_current[1])) <= kGameplayEpsilon;
}

void FacingController::SetCurrentRotation(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        m_current[0] = m_current[1] = m_current[2] = 0.0f;
        return;
    }
    m_current[0] = WrapAngle(x);
    m_current[1] = WrapAngle(y);
    m_current[2] = WrapAngle(z);
}

void FacingController::StartTurn(float duration)
{
    for (int i = 0; i < 3; ++i) {
        m_start[i] = m_current[i];
    }
    m_turn.curve = m_curveKind;
    m_turn.start = 0.0f;
    m_turn.end = 1.0f;
    m_turn.duration = duration;
    m_turn.elapsed = 0.0f;
    if (duration > 0.0f && YawReached()) {
        m_turn.elapsed = duration;
    }
}

void FacingController::SetTargetRotation(float x, float y, float z, bool exact)
{
    const float d = std::fabs(WrapAngle(m_target[1] - y));
    if (d < (exact ? kGameplayEpsilon : kMinimumTurn)) {
        return;
    }
    m_target[0] = WrapAngle(x);
    m_target[1] = WrapAngle(y);
    m_target[2] = WrapAngle(z);
    StartTurn(m_activeDuration);
}

void FacingController::SetRotationAndRetarget(float x, float y, float z)
{
    SetCurrentRotation(x, y, z);
    if (IsTurning() || std::fabs(WrapAngle(m_current[1] - m_target[1])) >= kMinimumTurn) {
        StartTurn(m_activeDuration);
    }
}

void FacingController::SetReason(uint32_t reason, bool on)
{
    if (reason >= kLevelCount) {
        return;
    }
    const uint32_t bit = 1u << reason;
    const uint32_t mask = on ? (m_reasonMask | bit) : (m_reasonMask & ~bit);
    if (mask == m_reasonMask) {
        return;
    }
    m_reasonMask = mask;
    // Reason 0 never raises the level above 0.
    const uint32_t levels = mask & 0x7FEu;
    const uint32_t level = levels == 0 ? 0u : static_cast<uint32_t>(31 - std::countl_zero(levels));
    if (level == m_activeLevel) {
        return;
    }
    m_activeLevel = level;
    m_activeDuration = GetLevelDuration(level);
    if (IsTurning()) {
        StartTurn(m_activeDuration);
    }
}

void FacingController::SetRow(const DataRow* movementRow)
{
    m_row = movementRow;
    m_activeDuration = GetLevelDuration(m_activeLevel);
    if (IsTurning()) {
        StartTurn(m_activeDuration);
        return;
    }
    m_turn.start = 0.0f;
    m_turn.end = 1.0f;
    m_turn.curve = m_curveKind;
    m_turn.duration = m_activeDuration;
    m_turn.elapsed = m_activeDuration;
}

void FacingController::Update(float timeStep)
{
    if (m_turn.duration <= 0.0f) {
        return;
    }
    if (IsTurning() && YawReached()) {
        m_turn.elapsed = m_turn.duration;
    }
    if (!IsTurning()) {
        return;
    }
    m_turn.elapsed += timeStep;
    const float t = m_turn.Evaluate();
    SetCurrentRotation(0.0f, InterpolateYaw(m_target[1], m_start[1], t), 0.0f);
}
