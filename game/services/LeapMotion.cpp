#include "game/services/LeapMotion.h"

#include <algorithm>
#include <cmath>

#include "entity/util/AngleMath.h"
#include "game/services/ActionMotionWorld.h"
#include "game/services/ServiceRows.h"
#include "game/services/TargetPoint.h"

namespace {

// Words and bytes of a table 816 row.
constexpr uint32_t kLeapDurationWord = 5;
constexpr uint32_t kLeapProbeWord = 7;
constexpr uint32_t kLeapPullBackWord = 9;
constexpr uint32_t kLeapExtraPullBackWord = 10;
constexpr uint32_t kLeapNoGroundPullBackWord = 11;
constexpr uint32_t kLeapNoGroundHeightWord = 12;
constexpr uint32_t kLeapReachWord = 13;
constexpr uint32_t kLeapFarReachWord = 14;
constexpr uint32_t kLeapBendWord = 15;
constexpr uint32_t kLeapLandedHeightWord = 16;
constexpr uint32_t kLeapOtherStanceProbeWord = 17;
constexpr uint32_t kLeapNoProbeByte = 76;
constexpr uint32_t kLeapReachAbility = 16;
constexpr float kLeapProbeLift = 0.3f;

Vector3 LeapFlatDirection(const Vector3& from, const Vector3& to)
{
    Vector3 direction{to.x - from.x, 0.0f, to.z - from.z};
    Vector3::Normalized(&direction, direction);
    return direction;
}

// Shortens `v` to `length` when it is longer.
void LeapLimitLength(Vector3* v, float length)
{
    if (v->Length() > length)
        Vector3::SetLength(v, length);
}

}  // namespace

LeapMotion::LeapMotion(const ActionMotionDescription& description)
    : m_owner(description.owner),
      m_word(description.word),
      m_target(description.target),
      m_rowId(description.rowId),
      m_initialAdvance(description.initialAdvance)
{
    m_parameters.owner = description.owner;
    m_parameters.verticalLaunch = 1;
    if (m_target != nullptr)
        m_target->AddRef();
    m_row = FindServiceRow(kParameterTable, m_rowId);
}

LeapMotion::~LeapMotion()
{
    if (m_target != nullptr)
        m_target->Release();
}

void LeapMotion::Start()
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (world == nullptr || m_row == nullptr || m_target == nullptr || !world->HasCharacter(m_owner) ||
        !world->GetBehaviourModuleIds(m_owner, &m_recordedIds[0], &m_recordedIds[1])) {
        Finish();
        return;
    }
    world->SetVerticalSpeed(m_owner, 0.0f);
    world->SetAbilitySetFlag(0);
    RunInitialAdvance(m_initialAdvance);
}

bool LeapMotion::ComputeLanding(const WorldPosition& own, const WorldPosition& target, float dt, float remainingReach)
{
    ActionMotionWorld* world = GetActionMotionWorld();
    const Vector3 ownPoint = own.GetAbsolutePosition();
    const Vector3 targetPoint = target.GetAbsolutePosition();
    const float radii = m_target->GetRadius() + world->GetOwnTargetRadius(m_owner);
    const Vector3 flat = LeapFlatDirection(ownPoint, targetPoint);

    // Aim: the point (both radii) short of the target, within the remaining reach.
    Vector3 reach = (targetPoint - flat * radii) - ownPoint;
    const bool inReach = reach.Length() < remainingReach;
    if (inReach) {
        float pullBack = ServiceRowFloat(m_row, kLeapPullBackWord);
        const uint32_t record = world->GetControllerRecordWord();
        if (record != 0 && (record == m_recordedIds[0] || record == m_recordedIds[1]))
            pullBack += ServiceRowFloat(m_row, kLeapExtraPullBackWord);
        reach = reach - flat * pullBack;
        m_flags |= kInReach;
    } else {
        LeapLimitLength(&reach, remainingReach);
        m_flags &= ~kInReach;
    }
    WorldPosition aim;
    WorldPosition::Offset(&aim, own, reach);

    if (ServiceRowByte(m_row, kLeapNoProbeByte) != 0) {
        m_landing = aim;
        m_flags &= ~kNoGround;
        return true;
    }
    // Probe for ground under the aim point, from just above the target's height.
    WorldPosition targetEntity;
    float top = targetPoint.y - m_target->GetRadius();
    const uint32_t targetId = m_target->GetEntity();
    if (world->GetPosition(targetId, &targetEntity))
        top = std::max(top, targetEntity.GetAbsolutePosition().y);
    const uint64_t targetFlags = world->GetCharacterFlags(targetId);
    const bool otherStance = (targetFlags & ActionMotionWorld::kFlagDirectVertical) != 0 &&
                             (targetFlags & ActionMotionWorld::kFlagOtherStance) == 0;
    const float depth = ServiceRowFloat(m_row, otherStance ? kLeapOtherStanceProbeWord : kLeapProbeWord);
    WorldPosition start = aim;
    WorldPosition::SetWorldHeight(&start, top + kLeapProbeLift);
    WorldPosition hit;
    if (world->CastRay(start, Vector3{0.0f, -(depth + kLeapProbeLift), 0.0f}, &hit)) {
        m_landing = hit;
        m_flags &= ~kNoGround;
        return true;
    }
    // No ground: aim above the target (lower while it falls), short of both radii.
    m_flags |= kNoGround;
    float height = ServiceRowFloat(m_row, kLeapNoGroundHeightWord);
    if (world->IsFalling(targetId))
        height += std::max(-1.0f, world->GetVerticalSpeed(targetId) * dt * 5.0f);
    Vector3 toAbove = (targetPoint + Vector3{0.0f, height, 0.0f}) - ownPoint;
    const float distance = toAbove.Length();
    Vector3::SetLength(&toAbove, std::max(0.0f, distance - radii));
    LeapLimitLength(&toAbove, remainingReach);
    if (remainingReach > distance)
        toAbove = toAbove - flat * ServiceRowFloat(m_row, kLeapNoGroundPullBackWord);
    WorldPosition::Offset(&m_landing, own, toAbove);
    world->SetCharacterFlags(m_owner, ActionMotionWorld::kFlagLaunched, true);
    return true;
}

void LeapMotion::Update(const DeltaTimer& timer)
{
    ActionMotionWorld* world = GetActionMotionWorld();
    if (!IsActive())
        return;
    if (world == nullptr || m_target == nullptr || !m_target->IsUsable() || m_target->GetEntity() == 0) {
        Finish();
        return;
    }
    WorldPosition own, target;
    if (!world->GetPosition(m_owner, &own) || !m_target->GetWorldPosition(&target))
        return;
    const float dt = TickSeconds(timer);
    const float reach = ServiceRowFloat(m_row, world->GetAbilityLevel(kLeapReachAbility) <= 1 ? kLeapReachWord : kLeapFarReachWord);
    const float remainingReach = std::max(0.0f, reach - m_travelled);
    const bool landing = ComputeLanding(own, target, dt, remainingReach);

    const float duration = ServiceRowFloat(m_row, kLeapDurationWord);
    const float remainingTime = duration - m_elapsed;
    if (landing && remainingTime > 0.0f) {
        Vector3 toLanding;
        WorldPosition::Difference(&toLanding, own, m_landing);
        const float distance = toLanding.Length();
        Vector3::Normalized(&m_direction, toLanding);
        const Vector3 toTarget = LeapFlatDirection(own.GetAbsolutePosition(), target.GetAbsolutePosition());
        if (toTarget.x * m_direction.x + toTarget.z * m_direction.z < 0.0f) {
            m_direction.x = 0.0f;
            m_direction.z = 0.0f;
        }
        m_speed = distance / remainingTime;
    } else {
        world->GetFlatForward(m_owner, &m_direction);
        m_speed = 0.0f;
    }
    m_displacement = m_direction * (m_speed * dt);
    m_elapsed += dt;
    if (m_elapsed > duration)
        m_displacement = m_displacement - m_direction * (m_speed * (m_elapsed - duration));
    m_travelled += m_displacement.Length();

    if ((m_flags & kNoGround) == 0) {
        const float bend = ServiceRowFloat(m_row, kLeapBendWord);
        m_direction.y -= bend;
        Vector3::Normalized(&m_direction, m_direction);
        m_displacement.y -= dt * bend;
    }
    if (m_elapsed >= duration) {
        const bool airborne = (world->GetCharacterFlags(m_owner) & ActionMotionWorld::kFlagAirborne) != 0;
        const bool landed = !airborne || ((m_flags & kNoGround) == 0 &&
                                          world->GetHeightAboveGround(m_owner) <= ServiceRowFloat(m_row, kLeapLandedHeightWord));
        if (landed)
            m_flags &= ~kNoGround;
        else
            m_flags |= kNoGround;
        Finish();
    }
}

void LeapMotion::Finish()
{
    m_flags |= kFinished;
    if (ActionMotionWorld* world = GetActionMotionWorld()) {
        if ((m_flags & kInReach) == 0)
            world->SetAbilitySetFlag(1);
        world->SetCharacterFlags(m_owner, ActionMotionWorld::kFlagLaunched, false);
    }
    NotifyFinished();
}
