#include "entity/core/NavigationAgentComponent.h"

#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "nav/NavigationSystem.h"

namespace {

constexpr float kAgentEpsilon = 1.1920929e-7f;
// The table of agent modes and its columns.
constexpr uint32_t kModeTable = 34;
constexpr uint32_t kModeSpeedColumn = 1;
constexpr uint32_t kModeArrivalColumn = 49;
constexpr uint32_t kModeStepColumn = 56;
constexpr uint32_t kModeClimbColumn = 57;
constexpr uint32_t kModeStopColumn = 58;
constexpr uint32_t kModeMaximumColumn = 61;
// Capability bits the block mask and the block byte drive.
constexpr uint32_t kBlockByteCapability = 24;
constexpr uint32_t kUnblockedCapabilities = (1u << 26) | (1u << 27);
constexpr uint32_t kBlockedArea = 3;

const NavigationCharacterSource* g_navigationCharacterSource = nullptr;

float DistanceSquared(const WorldPosition& a, const WorldPosition& b)
{
    Vector3 d;
    WorldPosition::Difference(&d, a, b);
    return d.LengthSquared();
}

uint32_t WithBit(uint32_t word, uint32_t bit, bool on)
{
    return on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

}  // namespace

void SetNavigationCharacterSource(const NavigationCharacterSource* source) { g_navigationCharacterSource = source; }

const NavigationCharacterSource* GetNavigationCharacterSource() { return g_navigationCharacterSource; }

NavigationAgentComponent::NavigationAgentComponent() = default;

NavigationAgentComponent::~NavigationAgentComponent()
{
    if (m_agent != nullptr && g_navigationSystem != nullptr) {
        g_navigationSystem->DestroyAgent(m_agent);
    }
}

void NavigationAgentComponent::BodyListener::OnTeleported(CharacterBodyComponent&, uint32_t reason)
{
    if (reason == 1 && (m_owner.flags & kIgnoreBodyEvent1) != 0) {
        return;
    }
    m_owner.StopMove(1);
    WorldPosition position;
    m_owner.GetPosition(&position);
    Vector3 facing;
    m_owner.GetFacing(&facing);
    m_owner.SetPositionAndFacing(position, facing, false);
}

bool NavigationAgentComponent::ReadCharacter(NavigationCharacterState* out) const
{
    const Entity* entity = GetEntity();
    return entity != nullptr && g_navigationCharacterSource != nullptr && g_navigationCharacterSource->Read(*entity, out);
}

bool NavigationAgentComponent::IsPlayer() const
{
    return GetEntity() != nullptr && g_playerController != nullptr &&
           g_playerController->IsControlledEntity(GetEntity()->GetId());
}

void NavigationAgentComponent::GetFacing(Vector3* out) const
{
    NavigationCharacterState character;
    if (ReadCharacter(&character)) {
        *out = character.facing;
    } else if (GetEntity() != nullptr) {
        float forward[3];
        GetEntity()->GetForward(forward);
        *out = Vector3{forward[0], forward[1], forward[2]};
    }
}

void NavigationAgentComponent::GetPosition(WorldPosition* out) const
{
    const Entity* entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    NavigationCharacterState character;
    if ((flags & kUpdatedThisFrame) != 0 && ReadCharacter(&character) && character.usesGroundPosition) {
        entity->GetGroundPosition(out);
    } else {
        entity->GetWorldPosition(out);
    }
}

uint32_t NavigationAgentComponent::MoveTo(const WorldPosition& target, const zelk::GotoParams& params, uint32_t extra)
{
    if (m_agent == nullptr) {
        return kNoAgent;
    }
    WorldPosition here;
    GetPosition(&here);
    const float radius2 = arrivalRadius * arrivalRadius;
    if (m_hasMoveStart && DistanceSquared(here, m_moveStart) <= radius2 &&
        (!m_hasMoveTarget || DistanceSquared(target, m_moveTarget) <= radius2) && (flags & kStopRequested) == 0 &&
        !m_agent->mover.IsMoving()) {
        return kAlreadyThere;
    }
    m_moveStart = here;
    m_hasMoveStart = true;
    m_moveTarget = target;
    m_moveExtra = extra;
    m_hasMoveTarget = true;
    m_goalParams = params;
    m_goalParams.maximum = maximumSpeed;
    flags = (flags & ~(kStopRequested | kGoalReport)) | kMoveRequested;
    return kRequested;
}

uint32_t NavigationAgentComponent::MoveToWithSpeed(const WorldPosition& target, float speed, float distance)
{
    zelk::GotoParams params;
    if (speed >= 0.0f) {
        params.speed = speed;
    }
    if (distance >= 0.0f) {
        params.distance = distance;
    }
    return MoveTo(target, params);
}

void NavigationAgentComponent::StopMove(uint32_t immediate)
{
    m_stopMode = immediate;
    if (immediate != 0) {
        if (m_agent != nullptr && (m_agent->flags & NavigationAgent::kGoalActive) != 0) {
            m_agent->mover.Stop(m_stopMode);
            m_agent->flags &= ~NavigationAgent::kGoalActive;
        }
        return;
    }
    flags = (flags & ~kMoveRequested) | kStopRequested;
}

void NavigationAgentComponent::SetPositionAndFacing(const WorldPosition& position, const Vector3& facing, bool teleport)
{
    if (m_agent == nullptr) {
        return;
    }
    m_agent->SetPosition(position);
    m_agent->SetFacing(facing);
    if (teleport) {
        m_agent->flags |= NavigationAgent::kTeleport;
    }
    m_pathStepLink.Reset();
    flags |= kPlacedDirectly;
}

void NavigationAgentComponent::HoldPosition(bool stopFirst)
{
    if (stopFirst) {
        StopMove(1);
    }
    WorldPosition position;
    GetPosition(&position);
    Vector3 facing;
    GetFacing(&facing);
    SetPositionAndFacing(position, facing, true);
}

bool NavigationAgentComponent::SetAgentFlag(uint32_t bit, bool on)
{
    return m_agent != nullptr && m_agent->SetStateBit(bit, on);
}

bool NavigationAgentComponent::SetAgentParamFlag(uint32_t bit, bool on)
{
    return m_agent != nullptr && m_agent->SetParamBit(bit, on);
}

void NavigationAgentComponent::SetCapabilityBit(uint32_t bit, bool on)
{
    if (m_agent == nullptr || bit >= 32) {
        return;
    }
    const uint32_t mask = WithBit(m_agent->params.capabilityMask, bit, on);
    if (mask != m_agent->params.capabilityMask) {
        m_agent->params.capabilityMask = mask;
        m_agent->params.capabilityComplement = ~mask;
        m_agent->flags |= NavigationAgent::kSettingsDirty;
    }
}

void NavigationAgentComponent::SetAreaBit(uint32_t bit, bool on)
{
    if (m_agent == nullptr || bit >= 32) {
        return;
    }
    const uint32_t mask = WithBit(m_agent->params.areaMask, bit, on);
    if (mask != m_agent->params.areaMask) {
        m_agent->params.areaMask = mask;
        m_agent->flags |= NavigationAgent::kSettingsDirty;
    }
}

uint32_t NavigationAgentComponent::GetCapabilityMask() const
{
    return m_agent != nullptr ? m_agent->params.EffectiveCapabilityMask() : 0;
}

void NavigationAgentComponent::SetSlotByte(uint32_t slot, uint8_t value)
{
    if (m_agent != nullptr && slot < kOverrideCount && m_agent->params.overrides[slot] != value) {
        m_agent->params.overrides[slot] = value;
        m_agent->flags |= NavigationAgent::kSettingsDirty;
    }
}

uint8_t NavigationAgentComponent::GetSlotByte(uint32_t slot) const
{
    return m_agent != nullptr && slot < kOverrideCount ? m_agent->params.overrides[slot] : 0;
}

bool NavigationAgentComponent::SetBlockMask(uint32_t bit, bool on)
{
    if (bit > 1) {
        return false;
    }
    const uint32_t before = m_blockMask;
    m_blockMask = WithBit(m_blockMask, bit, on);
    for (uint32_t capability = 26; capability <= 27; ++capability) {
        SetCapabilityBit(capability, m_blockMask == 0);
    }
    SetAreaBit(kBlockedArea, m_blockMask != 0);
    if (before != 0 && m_blockMask == 0) {
        HoldPosition(false);
    }
    return false;
}

void NavigationAgentComponent::SetMode(uint32_t mode, bool force)
{
    if (mode == m_mode) {
        return;
    }
    flags = (m_mode == 0 || force) ? (flags | kModeChanged) : (flags & ~kModeChanged);
    m_mode = mode;
    flags |= kSettingsDirty;
    ApplySettings();
    if (GetEntity() != nullptr && g_partySystem != nullptr && g_partySystem->IsAlly(GetEntity()->GetId())) {
        for (uint32_t bit = 0; bit < 2; ++bit) {
            SetBlockMask(bit, ((m_blockMask >> bit) & 1u) != 0);
        }
    }
    SetCapabilityBit(kBlockByteCapability, blockByte == 0);
}

void NavigationAgentComponent::SetSpeed(float speed)
{
    NavigationCharacterState character;
    const bool hasCharacter = ReadCharacter(&character);
    if (hasCharacter && speed == 0.0f) {
        speed = character.gait3Speed;
    }
    m_speed = speed;
    if (m_agent == nullptr) {
        return;
    }
    const float agentSpeed = speed * (hasCharacter ? character.battleSpeedFactor : 1.0f);
    if (std::fabs(agentSpeed - m_agent->params.speed) > kAgentEpsilon && agentSpeed >= 0.0f) {
        m_agent->params.speed = agentSpeed;
        m_agent->params.speedOne = 1;
        m_agent->params.speedTwo = 2.0f;
        m_agent->flags |= NavigationAgent::kSettingsDirty;
    }
}

void NavigationAgentComponent::OverrideSettings(const Overrides& block)
{
    bool differs = block.byte != m_overrides.byte || block.capabilityMask != m_overrides.capabilityMask ||
                   block.enableMask != m_overrides.enableMask;
    for (uint32_t i = 0; i < 7 && !differs; ++i) {
        differs = std::fabs(block.floats[i] - m_overrides.floats[i]) > kAgentEpsilon;
    }
    if (differs) {
        m_overrides = block;
        m_overridesSet = true;
    }
    flags |= kSettingsDirty;
}

void NavigationAgentComponent::ApplySettings()
{
    if ((flags & kSettingsDirty) == 0 || m_agent == nullptr) {
        return;
    }
    NavAgentParams block = settings;
    if (m_overridesSet) {
        for (uint32_t i = 0; i < 7; ++i) {
            block.tunables[i] = m_overrides.floats[i];
        }
        block.tunableByte = m_overrides.byte;
        for (uint32_t bit = 0; bit < 32; ++bit) {
            if (((m_overrides.enableMask >> bit) & 1u) != 0) {
                block.capabilityMask = WithBit(block.capabilityMask, bit, ((m_overrides.capabilityMask >> bit) & 1u) != 0);
            }
        }
        if (m_overrides.flagSet != 0) {
            block.valueAfterArea = static_cast<uint32_t>(m_overrides.value);
        }
    }
    // The override bytes are the agent's own: scene marks write them between settings writes.
    for (uint32_t i = 0; i < kOverrideCount; ++i) {
        block.overrides[i] = m_agent->params.overrides[i];
    }
    block.capabilityComplement = ~block.capabilityMask;
    m_agent->params = block;
    m_agent->flags |= NavigationAgent::kSettingsDirty;
    m_agent->SetStateBit(1, block.valueAfterArea != 0);
    if ((flags & kModeChanged) != 0) {
        LoadModeRow();
    }
    flags &= ~(kSettingsDirty | kModeChanged);
}

void NavigationAgentComponent::LoadModeRow()
{
    const DataRow* row = FindTableRow(kModeTable, m_mode);
    if (row == nullptr) {
        return;
    }
    const float scale = g_navigationSystem != nullptr ? g_navigationSystem->distanceScale : 1.0f;
    SetSpeed(RowFloat(row, kModeSpeedColumn));
    stopDistance = RowFloat(row, kModeStopColumn) * scale;
    minimumStep = RowFloat(row, kModeStepColumn) * scale;
    minimumClimb = RowFloat(row, kModeClimbColumn) * scale;
    arrivalRadius = RowFloat(row, kModeArrivalColumn) * scale;
    maximumSpeed = RowFloat(row, kModeMaximumColumn) * scale;
}

bool NavigationAgentComponent::IsMoving() const
{
    if (m_agent == nullptr) {
        return false;
    }
    return (flags & kMoveRequested) != 0 || m_agent->mover.IsMoving();
}

bool NavigationAgentComponent::GetPathPoint(WorldPosition* out) const
{
    if (m_agent == nullptr) {
        return false;
    }
    if ((m_agent->flags & NavigationAgent::kSnapshotValid) != 0) {
        if (!m_agent->snapshotHasPathPoint) {
            return false;
        }
        *out = m_agent->snapshotPathPoint;
        return true;
    }
    return m_agent->GetPathPoint(out);
}

uint32_t NavigationAgentComponent::GetLinkKind() const
{
    return m_agent != nullptr ? m_agent->mover.stepLinkKind : 0;
}

void NavigationAgentComponent::Register()
{
    Entity* entity = GetEntity();
    if ((flags & kEnabled) != 0 || entity == nullptr) {
        return;
    }
    flags |= kEnabled | kActivated;
    WorldPosition position;
    GetPosition(&position);
    Vector3 facing;
    GetFacing(&facing);
    if (g_navigationSystem != nullptr) {
        m_agent = g_navigationSystem->CreateAgent(entity->GetId(), position, facing, NavAgentParams{});
    }
    if (g_navigationCharacterSource != nullptr && !m_listening) {
        m_listening = g_navigationCharacterSource->AddBodyListener(*entity, &m_bodyListener);
    }
    flags = entity->GetCategory() == 2 ? (flags | kCategory2) : (flags & ~kCategory2);
    flags &= ~(kUpdatesDisabled | kUpdatedThisFrame);
    m_lastPosition = position;
    leashRadius = 0.0f;
    if (g_navigationSystem != nullptr) {
        stuckDistance = g_navigationSystem->stuckValue * g_navigationSystem->distanceScale;
        flags = g_navigationSystem->stuckSwitch ? (flags | kStuckDetectionAllowed) : (flags & ~kStuckDetectionAllowed);
    }
    m_stuckCounter = kStuckCountdown;
}

void NavigationAgentComponent::Shutdown(Entity* entity)
{
    if (m_listening && entity != nullptr && g_navigationCharacterSource != nullptr) {
        g_navigationCharacterSource->RemoveBodyListener(*entity, &m_bodyListener);
    }
    m_listening = false;
    if (m_agent != nullptr && g_navigationSystem != nullptr) {
        g_navigationSystem->DestroyAgent(m_agent);
    }
    m_agent = nullptr;
    flags &= ~kEnabled;
}

void NavigationAgentComponent::OnEntityStateBit(const EntityStateChange& change)
{
    if (change.bit == 0 && m_agent != nullptr) {
        m_agent->SetParamBit(3, change.enable != 0);
    }
}

bool QueryNavigationPath(const WorldPosition& position, const NavQuerySettings& settings, uint32_t areaFlags)
{
    constexpr uint32_t kBlockingAreas = 0x4000000u | 0x8000000u;
    if (g_navigationSystem == nullptr) {
        return false;
    }
    NavQueryResult first;
    if (!g_navigationSystem->FindClosestPoint(position, settings, NavQueryParams{}, &first)) {
        return false;
    }
    if ((first.flags[0] & kBlockingAreas) == 0 && (first.flags[1] & 0x8000000u) == 0) {
        return false;
    }
    NavQueryParams narrowed;
    narrowed.includedAreas = areaFlags & ~kBlockingAreas;
    narrowed.excludedAreas = ~narrowed.includedAreas;
    NavQueryResult second;
    if (!g_navigationSystem->FindClosestPoint(position, settings, narrowed, &second)) {
        return true;
    }
    Vector3 d;
    WorldPosition::Difference(&d, second.point, first.point);
    const float tolerance = g_navigationSystem->GetDistanceTolerance();
    return d.x * d.x + d.z * d.z >= tolerance * tolerance;
}
