// The per-frame drive of the navigation agents: the pre-update that reads the path and refreshes
// the settings, the worker step that snapshots the mover and watches for stuck agents, the
// update that feeds the character's motion back to the mover and hands it pending goals, and
// ProcessMoverState, which turns the mover's path into a MoveCommand for the character.
#include <algorithm>
#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/util/AngleMath.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "nav/NavigationSystem.h"
#include "platform/core/DeltaTimer.h"

namespace {

constexpr float kDriveEpsilon = 1.1920929e-7f;
constexpr float kSmallestNormal = 1.1754944e-38f;
constexpr float kShortestStep = 0.005555f;
// dt of the update: ticks x time scale / 300000 seconds.
constexpr double kTicksPerSecond = 300000.0;

float HorizontalDistanceSquared(const WorldPosition& a, const WorldPosition& b)
{
    Vector3 d;
    WorldPosition::Difference(&d, a, b);
    return d.x * d.x + d.z * d.z;
}

uint32_t SetIf(uint32_t word, uint32_t bits, bool on) { return on ? (word | bits) : (word & ~bits); }

}  // namespace

bool MoveCommand::IsActive(const MoveCommand& command)
{
    switch (command.kind) {
    case kStand:
    case kDirection:
    case kSpeed:
        return command.strength > kDriveEpsilon;
    case kTarget:
        return command.strength > kDriveEpsilon || std::fabs(command.vector.x) > kDriveEpsilon ||
               std::fabs(command.vector.y) > kDriveEpsilon || std::fabs(command.vector.z) > kDriveEpsilon;
    default:
        return false;
    }
}

void NavigationAgentComponent::PreUpdate()
{
    Entity* entity = GetEntity();
    if ((flags & kEnabled) == 0 || (flags & kUpdatesDisabled) != 0) {
        return;
    }
    m_distanceToPath = 0.0f;
    if (m_agent != nullptr && entity != nullptr) {
        WorldPosition position;
        GetPosition(&position);
        WorldPosition pathPoint;
        if (GetPathPoint(&pathPoint)) {
            m_distanceToPath = std::sqrt(HorizontalDistanceSquared(position, pathPoint));
            const bool still = 3.0f * HorizontalDistanceSquared(position, m_lastPosition) <= kDriveEpsilon;
            flags = SetIf(flags, kStandingOnPath, still && (flags & kCategory2) != 0);
        }
        m_lastPosition = position;
    }
    NavigationCharacterState character;
    ReadCharacter(&character);
    // No attachment reports a mounted character yet.
    const bool mounted = false;
    SetAgentFlag(2, !mounted);
    SetCapabilityBit(3, mounted || character.keepsHoverHeight);
    if (m_agent != nullptr) {
        m_agent->params.movementMask = SetIf(m_agent->params.movementMask, 0x6, !mounted);
        m_agent->params.linkFlags =
            SetIf(m_agent->params.linkFlags, NavAgentParams::kJumpLinks, character.canUseLedgeActions);
    }
    ApplySettings();
    if ((flags & kFollowPending) != 0) {
        if (followTargetId != 0) {
            Entity* target = g_entityManager != nullptr ? g_entityManager->FindEntity(followTargetId) : nullptr;
            NavigationAgentComponent* other = target != nullptr ? target->Get<NavigationAgentComponent>() : nullptr;
            if (other != nullptr && m_agent != nullptr) {
                m_agent->mover.SetFollowTarget(other->GetAgent(), followParameters);
                flags &= ~kFollowPending;
            }
        } else {
            flags |= kStopRequested;
        }
    } else if (followTargetId != 0) {
        Entity* target = g_entityManager != nullptr ? g_entityManager->FindEntity(followTargetId) : nullptr;
        if (target == nullptr || target->Get<NavigationAgentComponent>() == nullptr) {
            flags |= kFollowPending;
        }
    }
    SetSpeed(m_speed);
    flags &= ~kPlacedDirectly;
}

void NavigationAgentComponent::WorkerStep()
{
    if ((flags & (kEnabled | kActivated)) != (kEnabled | kActivated) || (flags & kUpdatesDisabled) != 0 ||
        m_agent == nullptr) {
        return;
    }
    NavigationAgent& agent = *m_agent;
    agent.snapshotHasPathPoint = agent.GetPathPoint(&agent.snapshotPathPoint);
    agent.mover.GetMotion(&agent.motionSnapshot);
    agent.flags |= NavigationAgent::kSnapshotValid;

    NavigationCharacterState character;
    ReadCharacter(&character);
    flags = SetIf(flags, kFalling, character.falling);
    flags = SetIf(flags, kMoverReport, agent.mover.reportByte != 0);
    if ((agent.flags & NavigationAgent::kGoalActive) != 0 && (flags & kMoveRequested) == 0) {
        flags = SetIf(flags, kGoalReport, agent.mover.goalStateReport != 0);
    }
    const float size = agent.params.radii[0] + agent.params.radii[1] + agent.params.radii[2];
    agent.SetStateBit(3, (flags & kStandingOnPath) == 0 || m_distanceToPath <= 2.0f * size);

    const Entity* entity = GetEntity();
    const bool player = IsPlayer();
    if (entity != nullptr) {
        uint32_t kinds = player ? 1u : 0u;
        kinds |= g_partySystem != nullptr && g_partySystem->IsAlly(entity->GetId()) ? 2u : 0u;
        kinds |= entity->GetCategory() == 2 ? 4u : 0u;
        kinds |= entity->GetCategory() == 1 ? 8u : 0u;
        kinds |= entity->GetCategory() == 8 ? 0x10u : 0u;
        agent.mover.SetRepulsor(entity->GetId(), kinds);
    }
    flags &= ~kStuck;
    if ((flags & (kStuckDetectionWanted | kStuckDetectionAllowed | kMoverKind)) ==
            (kStuckDetectionWanted | kStuckDetectionAllowed | kMoverKind) &&
        (flags & (kControlMode | kPlacedDirectly)) == 0) {
        RunStuckTest(player, character);
    }
}

void NavigationAgentComponent::RunStuckTest(bool player, const NavigationCharacterState& character)
{
    WorldPosition tested;
    bool haveTested = false;
    if (player) {
        NavQueryResult result;
        haveTested = g_navigationSystem != nullptr &&
                     g_navigationSystem->FindClosestPoint(m_lastPosition, NavQuerySettings{}, NavQueryParams{}, &result);
        tested = result.point;
    } else if (character.falling) {
        m_stuckCounter = kStuckCountdown;
        return;
    } else {
        haveTested = GetPathPoint(&tested);
    }
    Vector3 d;
    WorldPosition::Difference(&d, tested, m_lastPosition);
    if (haveTested && d.LengthSquared() > stuckDistance * stuckDistance) {
        if (m_stuckCounter == 0) {
            flags |= kStuck;
        } else {
            --m_stuckCounter;
        }
    } else {
        m_stuckCounter = kStuckCountdown;
    }
}

void NavigationAgentComponent::Update(const DeltaTimer& timer)
{
    if ((flags & kEnabled) == 0) {
        return;
    }
    flags |= kUpdatedThisFrame;
    if ((flags & kUpdatesDisabled) != 0) {
        return;
    }
    Entity* entity = GetEntity();
    const float dt = static_cast<float>(static_cast<double>(timer.delta) * timer.timeScale / kTicksPerSecond);
    const bool player = IsPlayer();
    NavigationCharacterState character;
    ReadCharacter(&character);
    const bool controlMode = character.controlMode;
    const bool held = character.held;
    m_resetThisUpdate = false;

    if (m_repathTimer > 0.0f) {
        if (m_agent == nullptr || (m_agent->flags & NavigationAgent::kGoalActive) == 0 || held) {
            m_repathTimer = 0.0f;
        } else {
            m_repathTimer = std::max(0.0f, m_repathTimer - dt);
        }
    }

    const bool worldRunning = g_navigationSystem != nullptr && g_navigationSystem->navigationInterface.HasOrigin();
    const bool wasPlayer = (flags & kWasPlayer) != 0;
    if (player) {
        if (!wasPlayer) {
            m_savedMode = m_mode;
        }
        if (controlMode) {
            SetMode(3, false);
            if (m_agent != nullptr) {
                m_agent->SetPlayerDriven(false);
            }
            m_repathTimer = 0.0f;
        } else {
            SetMode(1, false);
            if (worldRunning && dt > 0.0f && m_agent != nullptr && entity != nullptr) {
                WorldPosition position;
                GetPosition(&position);
                Vector3 facing;
                GetFacing(&facing);
                m_agent->SetPlayerDriven(true);
                m_agent->SetPosition(position);
                m_agent->SetFacing(facing);
                m_hasMoveStart = false;
                m_moveTarget = position;
                m_hasMoveTarget = true;
                flags &= ~kMoveRequested;
            }
        }
    } else {
        if (wasPlayer) {
            SetMode(m_savedMode, false);
        }
        if (m_agent != nullptr) {
            m_agent->SetPlayerDriven(false);
        }
    }

    if ((!player || controlMode) && worldRunning && dt > 0.0f && m_agent != nullptr &&
        (m_agent->flags & NavigationAgent::kAllParamBitsSet) != 0) {
        Steer(dt, character);
    }

    if ((flags & kStopRequested) != 0 && m_agent != nullptr) {
        if ((m_agent->flags & NavigationAgent::kGoalActive) != 0) {
            m_agent->mover.Stop(m_stopMode);
            m_agent->flags &= ~NavigationAgent::kGoalActive;
        }
        flags &= ~(kStopRequested | kIgnoreBodyEvent1);
        m_hasMoveStart = false;
        m_hasMoveTarget = false;
    }
    if ((flags & kMoveRequested) != 0 && m_agent != nullptr) {
        WorldPosition absolute;
        absolute.local = m_moveTarget.GetAbsolutePosition();
        m_agent->targetPosition = absolute;
        m_agent->goalParams = m_goalParams;
        m_agent->PrepareGoal();
        m_agent->mover.GotoPos(absolute, m_goalParams, m_moveExtra);
        m_agent->flags |= NavigationAgent::kGoalActive;
        if (m_agent->mover.GetState() != zelk::Mover::kStateIdle) {
            m_agent->mover.Start();
        }
        flags &= ~kMoveRequested;
    }
    const bool resetBefore = (flags & kResetLastUpdate) != 0;
    flags = SetIf(flags, kWasPlayer, player);
    flags = SetIf(flags, kControlMode, controlMode);
    flags = SetIf(flags, kMoverKind, m_agent != nullptr && m_agent->mover.kindByte != 0);
    flags = SetIf(flags, kResetLastUpdate, m_resetThisUpdate);
    flags = SetIf(flags, kResetTwice, m_resetThisUpdate && resetBefore);
}

bool NavigationAgentComponent::Steer(float dt, const NavigationCharacterState& character)
{
    Entity* entity = GetEntity();
    NavigationAgent& agent = *m_agent;
    if (entity != nullptr) {
        agent.mover.SetSpeedScale(entity->GetTimeScaleProduct());
    }
    zelk::MotionRecord motion;
    agent.mover.GetMotion(&motion);
    WorldPosition pathPoint;
    if (!GetPathPoint(&pathPoint)) {
        return false;
    }
    WorldPosition characterPosition;
    GetPosition(&characterPosition);
    if (character.usesGroundPosition && g_navigationSystem != nullptr) {
        WorldPosition below = characterPosition;
        WorldPosition::SetWorldHeight(&below, pathPoint.GetAbsolutePosition().y - 2.0f);
        WorldPosition hit;
        if (g_navigationSystem->CastRay(characterPosition, below, NavQuerySettings{}, &hit)) {
            characterPosition = hit;
        } else {
            WorldPosition::SetWorldHeight(&characterPosition, pathPoint.GetAbsolutePosition().y);
        }
    }
    Vector3 displacement;
    WorldPosition::Difference(&displacement, characterPosition, agent.position);
    const float horizontal = std::sqrt(displacement.x * displacement.x + displacement.z * displacement.z);
    const float vertical = displacement.y;
    const float step = std::max(dt, kShortestStep);
    zelk::HandleRef next;
    Vector3 desired;
    if (agent.mover.GetNextLink(&next, nullptr)) {
        desired = Vector3{displacement.x / step, 0.0f, displacement.z / step};
    } else if (!character.jumping && !character.locked && (horizontal >= minimumStep || vertical >= minimumClimb)) {
        // The character has left its agent: put the agent back on it, at most every 3 seconds
        // while a goal runs.
        if (m_repathTimer == 0.0f) {
            Vector3 facing;
            GetFacing(&facing);
            agent.SetPosition(characterPosition);
            agent.SetFacing(facing);
            agent.flags |= NavigationAgent::kResetPosition | NavigationAgent::kResetFacing;
            m_pathStepLink.Reset();
            if ((agent.flags & NavigationAgent::kGoalActive) != 0 && !character.held) {
                m_repathTimer = kRepathSeconds;
            }
        }
        agent.mover.SetDesiredMotion(Vector3{}, 0.0f);
        m_resetThisUpdate = true;
        return true;
    } else if (character.bodyVelocity.x * character.bodyVelocity.x + character.bodyVelocity.z * character.bodyVelocity.z <
               kDriveEpsilon) {
        desired = Vector3{};
    } else if (horizontal >= stopDistance) {
        desired = Vector3{displacement.x / step, 0.0f, displacement.z / step};
    } else {
        desired = motion.motion;
    }
    if (g_navigationSystem != nullptr && g_navigationSystem->steeringHook != nullptr &&
        g_navigationSystem->steeringHook(desired)) {
        agent.mover.SteerTo(characterPosition, desired);
    } else {
        agent.mover.SetDesiredMotion(desired, 0.0f);
    }
    Vector3 velocity;
    agent.mover.GetVelocity(&velocity);
    velocity.y = 0.0f;
    const bool turning = agent.mover.GetState() == zelk::Mover::kStateTurning;
    if (turning || (agent.mover.IsMoving() && velocity.LengthSquared() > kDriveEpsilon &&
                    AngleBetweenDirections(velocity, character.facing) > 0.0f)) {
        agent.SetFacing(character.facing);
    }
    return true;
}

bool NavigationAgentComponent::ProcessMoverState(NavigationMoveRecord* record)
{
    NavigationCharacterState character;
    ReadCharacter(&character);
    const bool previousClimb = (flags & kClimbLinkMet) != 0;
    const bool previousJump = (flags & kJumpLinkMet) != 0;
    flags &= ~(kClimbLinkMet | kJumpLinkMet);
    bool descending = false;
    if (m_agent != nullptr && (m_agent->flags & NavigationAgent::kGoalActive) != 0) {
        NavigationAgent& agent = *m_agent;
        if (!(character.jumping && character.locked)) {
            agent.SetLinkHold(false);
        }
        const uint32_t linkFlags = agent.params.linkFlags;
        zelk::HandleRef next;
        if (!character.usesGroundPosition && (linkFlags & (NavAgentParams::kClimbLinks | NavAgentParams::kJumpLinks)) != 0 &&
            agent.mover.GetNextLink(&next, nullptr)) {
            const auto* link = static_cast<const NavigationLink*>(next.object);
            if ((link->linkFlags & 2u) != 0) {
                const bool same = link == m_pathStepLink.object;
                m_pathStepLink = next;
                const Vector3 start = link->points[0].GetAbsolutePosition();
                const Vector3 end = link->points[1].GetAbsolutePosition();
                if (!same && end.y > start.y) {
                    Vector3 direction{end.x - start.x, 0.0f, end.z - start.z};
                    direction.Normalize();
                    const bool climb = (linkFlags & NavAgentParams::kClimbLinks) != 0 &&
                                       (linkFlags & NavAgentParams::kJumpLinks) == 0;
                    bool written = false;
                    if (climb) {
                        flags |= kClimbLinkMet;
                        if (!previousClimb && !character.locked) {
                            record->flags |= NavigationMoveRecord::kClimbStarts;
                            written = true;
                        }
                    } else {
                        flags |= kJumpLinkMet;
                        if (!previousJump && !character.jumping) {
                            record->flags |= NavigationMoveRecord::kJumpStarts;
                            record->landing = link->points[1];
                            written = true;
                        }
                    }
                    if (written) {
                        record->command.kind = MoveCommand::kStand;
                        record->command.vector = direction;
                        record->command.strength = 1.0f;
                        record->facing = direction;
                        record->facingValid = 1;
                        agent.targetPosition = link->points[1];
                        agent.flags |= NavigationAgent::kLinkTarget;
                        agent.SetLinkDirection(direction);
                        agent.SetLinkHold(true);
                        return true;
                    }
                } else if (!same) {
                    descending = true;
                } else if ((linkFlags & NavAgentParams::kDescendLinks) != 0 && agent.mover.GetNextLink(&next, nullptr) &&
                           (static_cast<const NavigationLink*>(next.object)->linkFlags & 4u) != 0) {
                    descending = true;
                }
            }
        }
    }

    zelk::MotionRecord motion;
    Vector3 v;
    WorldPosition pathPoint;
    const bool hasPathPoint = GetPathPoint(&pathPoint);
    if (m_agent != nullptr) {
        if ((m_agent->flags & NavigationAgent::kSnapshotValid) != 0) {
            motion = m_agent->motionSnapshot;
        } else {
            m_agent->mover.GetMotion(&motion);
        }
    }
    if ((flags & kMoverReport) != 0) {
        if (m_hasMoveTarget && hasPathPoint) {
            WorldPosition::DirectionTo(&v, pathPoint, m_moveTarget);
        }
    } else {
        v = motion.motion;
    }
    if ((flags & kResetTwice) != 0 && hasPathPoint && GetEntity() != nullptr) {
        WorldPosition here;
        GetPosition(&here);
        Vector3 toPath;
        WorldPosition::Difference(&toPath, pathPoint, here);
        toPath.y = 0.0f;
        toPath.Normalize();
        if (character.gait3Speed > 0.0f) {
            v = Vector3{toPath.x * character.gait3Speed, 0.0f, toPath.z * character.gait3Speed};
        }
    }
    const float length = descending ? v.Length() : std::sqrt(v.x * v.x + v.z * v.z);
    float limit = length;
    if (fixedSpeed >= 0.0f) {
        limit = fixedSpeed;
    } else if (speedFloor >= 0.0f) {
        limit = std::max(speedFloor, length);
    }
    if ((flags & kRefuseZeroLimit) != 0 && limit < kSmallestNormal) {
        return false;
    }
    const float strength = std::min(limit, m_speed);
    MoveCommand& command = record->command;
    command.kind = strength <= kDriveEpsilon ? MoveCommand::kStand : MoveCommand::kDirection;
    Vector3 flat{v.x, 0.0f, v.z};
    if (command.kind == MoveCommand::kDirection && flat.LengthSquared() > 0.0f) {
        for (float scale = 1024.0f; flat.Length() <= kDriveEpsilon && scale <= 1073741824.0f; scale *= 16.0f) {
            flat = Vector3{v.x * scale, 0.0f, v.z * scale};
        }
    }
    if (flat.Length() > kDriveEpsilon) {
        flat.Normalize();
        command.vector = flat;
        command.strength = strength;
    }
    Vector3 facing = command.vector;
    if (!IsPlayer() && MoveCommand::IsActive(command)) {
        facing = motion.facing;
    }
    facing.y = 0.0f;
    if (facing.Length() < kSmallestNormal) {
        return false;
    }
    facing.Normalize();
    record->facing = facing;
    record->facingValid = 1;
    if ((GetCapabilityMask() & (1u << 3)) != 0 && (GetLinkKind() & 0x18u) != 0) {
        record->flags |= NavigationMoveRecord::kNeedsLink;
    }
    return true;
}
