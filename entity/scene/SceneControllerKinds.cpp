#include "entity/scene/SceneControllerKinds.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityReference.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/NavigationLinkComponent.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace scene_controller_kinds {

bool StateIsOn(int32_t state) { return state >= 1 && state <= 3; }

Entity* FindMemberEntity(uint32_t id)
{
    return g_entityManager != nullptr && id != 0 ? g_entityManager->FindEntity(id) : nullptr;
}

// Code `code` for every bit set in `mask`.
uint64_t CodesOfMask(uint32_t mask, uint64_t code)
{
    uint64_t codes = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((mask >> bit) & 1u) {
            codes |= code << (bit * 2);
        }
    }
    return codes;
}

void SendMark(const SceneMarkMessage& message)
{
    if (g_scriptSystem != nullptr) {
        g_scriptSystem->SendMessage(message, message.value);
    }
}

bool IsCharacter(const Entity* entity) { return entity != nullptr && entity->GetCategory() == 1; }

bool MarksAgents() { return g_playerController != nullptr && g_playerController->markingSetting; }

// The party's member entity ids: the leader first, then the allies.
uint32_t PartyMemberCount() { return g_partySystem != nullptr ? 1 + g_partySystem->GetAllyCount() : 0; }
uint32_t PartyMember(uint32_t index)
{
    return index == 0 ? g_partySystem->GetLeaderId() : g_partySystem->GetAlly(index - 1);
}

// The controlled character's own entry, when it is not one of the members.
Entity* OwnEntry()
{
    const uint32_t own = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    for (uint32_t i = 0; i < PartyMemberCount(); ++i) {
        if (PartyMember(i) == own) {
            return nullptr;
        }
    }
    return FindMemberEntity(own);
}

// Writes the code into the slot byte of every mask bit of the entity's navigation agent.
void MarkAgent(Entity* entity, uint32_t mask, uint8_t code)
{
    NavigationAgentComponent* agent = entity->Get<NavigationAgentComponent>();
    if (agent == nullptr) {
        return;
    }
    for (uint32_t bit = 0; bit < NavigationAgentComponent::kOverrideCount; ++bit) {
        if ((mask >> bit) & 1u) {
            agent->SetSlotByte(bit, code);
        }
    }
}

// How many entities a mark would reach now: the character members and the own entry, while the
// marking setting is on.
uint32_t CountMarkable()
{
    if (!MarksAgents()) {
        return 0;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < PartyMemberCount(); ++i) {
        count += IsCharacter(FindMemberEntity(PartyMember(i))) ? 1 : 0;
    }
    return count + (OwnEntry() != nullptr ? 1 : 0);
}

}  // namespace scene_controller_kinds

using namespace scene_controller_kinds;

PlacedObjectHoldController::~PlacedObjectHoldController()
{
    if (m_on) {
        Leave();
    }
}

void PlacedObjectHoldController::Start()
{
    if (g_placedObjectRegistry != nullptr) {
        g_placedObjectRegistry->AdjustHoldCount(m_request.key.LayoutId(), 1);
        g_placedObjectRegistry->AddLoadRequest(m_request.key.LayoutId());
    }
}

void PlacedObjectHoldController::Stop()
{
    if (g_placedObjectRegistry != nullptr) {
        g_placedObjectRegistry->RemoveLoadRequest(m_request.key.LayoutId());
        g_placedObjectRegistry->AdjustHoldCount(m_request.key.LayoutId(), -1);
    }
}

void PlacedObjectHoldController::SetState(int32_t state)
{
    m_state = state;
    const bool on = state >= 1 && state <= 6;
    if (on == m_on) {
        return;
    }
    if (m_on) {
        Leave();
    }
    m_on = on;
    if (on) {
        Enter();
    }
}

void PlacedObjectHoldController::SetComponentFlag(uint8_t value)
{
    if (!m_handle.IsValid()) {
        return;
    }
    if (NavigationLinkComponent* link = m_handle->GetEntity()->Get<NavigationLinkComponent>()) {
        link->requestedSet = value;
    }
}

void PlacedObjectHoldController::Enter()
{
    m_busy = true;
    RefreshListBusyMark();
    ResolveLayoutId(&m_handle, m_request.key.LayoutId());
    const bool exists = m_handle.IsValid();
    if (GetKind() == kComponentFlag) {
        SetComponentFlag(1);
        m_valid = exists;
        m_ready = !exists;
    } else {
        m_ready = exists;
    }
}

void PlacedObjectHoldController::Leave()
{
    m_on = false;
    if (GetKind() == kComponentFlag) {
        SetComponentFlag(0);
    }
    m_handle.Reset();
    m_ready = GetKind() != kComponentFlag;
    m_valid = GetKind() == kComponentFlag;
    m_busy = false;
    RefreshListBusyMark();
}

void PlacedObjectHoldController::Deliver(uint32_t event, uint32_t entityId)
{
    if (event != 3) {
        return;
    }
    if (GetKind() != kComponentFlag) {
        m_ready = true;
        return;
    }
    if (!m_on || FindMemberEntity(entityId) == nullptr || g_entityHandleRegistry == nullptr) {
        return;
    }
    // The delivered entity is the one the flag is cleared on later.
    m_handle = g_entityHandleRegistry->AcquireHandle(EntityId(entityId));
    SetComponentFlag(1);
    m_valid = true;
}

void FeatureRestrictionController::SetState(int32_t state)
{
    m_state = state;
    if (g_featureRestrictions != nullptr) {
        g_featureRestrictions->SetRestriction(GetKind() == kFeatureRestriction17 ? 17 : 18, StateIsOn(state));
    }
}

void ScriptMessageController::SetState(int32_t state)
{
    m_state = state;
    SceneMarkMessage message;
    message.key = m_request.key;
    message.value = m_request.value;
    message.codes = CodesOfMask(m_request.value, StateIsOn(state) ? 2 : 1);
    SendMark(message);
}

void PartyMarkController::SetState(int32_t state)
{
    m_state = state;
    // States 5 and above name other modes, all of them off here.
    const bool on = StateIsOn(state);
    m_done = !on;
    Apply(on);
}

void PartyMarkController::Apply(bool on)
{
    m_on = on;
    const uint32_t leader = g_partySystem != nullptr ? g_partySystem->GetLeaderId() : 0;
    if (leader == 0) {
        m_pending = on;
        m_done = !on;
        return;
    }
    m_partyId = leader;
    m_leaderFlag = g_playerController != nullptr && g_playerController->leaderFlag;
    m_marked = 0;
    const uint8_t code = on ? 2 : 1;
    SceneMarkMessage message;
    message.value = m_request.value;
    message.codes = CodesOfMask(m_request.value, code);
    bool allCharacters = true;
    for (uint32_t i = 0; i < PartyMemberCount(); ++i) {
        Entity* member = FindMemberEntity(PartyMember(i));
        if (!IsCharacter(member)) {
            allCharacters = false;
            continue;
        }
        message.key = SceneControllerKey{{member->GetOriginId() & 0xFFFFFFu, uint32_t(EntityReference::kKindPartyCharacter), 0, 0}};
        SendMark(message);
        if (MarksAgents()) {
            ++m_marked;
            MarkAgent(member, m_request.value, code);
        }
    }
    if (Entity* own = MarksAgents() ? OwnEntry() : nullptr) {
        ++m_marked;
        MarkAgent(own, m_request.value, code);
    }
    m_memberCount = PartyMemberCount();
    m_pending = on && !allCharacters;
    if (!m_pending && !m_done) {
        m_done = true;
    }
}

void PartyMarkController::Update(DeltaTimer& timer)
{
    (void)timer;
    if (!m_on) {
        return;
    }
    const uint32_t leader = g_partySystem != nullptr ? g_partySystem->GetLeaderId() : 0;
    const bool leaderFlag = g_playerController != nullptr && g_playerController->leaderFlag;
    if (m_pending || leader != m_partyId || leaderFlag != m_leaderFlag || PartyMemberCount() != m_memberCount ||
        CountMarkable() != m_marked) {
        Apply(true);
    }
}
