#include "entity/scene/SceneControllerKinds.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityReference.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace scene_controller_kinds {

bool StateIsOn(int32_t state) { return state >= 1 && state <= 3; }

bool LayoutEntityExists(uint32_t layoutId)
{
    EntityHandleRef handle;
    ResolveLayoutId(&handle, layoutId);
    return handle.IsValid();
}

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

void PlacedObjectHoldController::Enter()
{
    m_busy = true;
    RefreshListBusyMark();
    const bool exists = LayoutEntityExists(m_request.key.LayoutId());
    if (GetKind() == kComponentFlag) {
        m_valid = exists;
        m_ready = !exists;
    } else {
        m_ready = exists;
    }
}

void PlacedObjectHoldController::Leave()
{
    m_on = false;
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
    if (GetKind() == kComponentFlag) {
        if (FindMemberEntity(entityId) != nullptr) {
            m_valid = true;
        }
        return;
    }
    m_ready = true;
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
    m_marked = 0;
    SceneMarkMessage message;
    message.value = m_request.value;
    message.codes = CodesOfMask(m_request.value, on ? 2 : 1);
    const uint32_t count = 1 + g_partySystem->GetAllyCount();
    bool allCharacters = true;
    for (uint32_t i = 0; i < count; ++i) {
        Entity* member = FindMemberEntity(i == 0 ? leader : g_partySystem->GetAlly(i - 1));
        if (member == nullptr || member->GetCategory() != 1) {
            allCharacters = false;
            continue;
        }
        message.key = SceneControllerKey{{member->GetOriginId() & 0xFFFFFFu, uint32_t(EntityReference::kKindPartyCharacter), 0, 0}};
        SendMark(message);
        ++m_marked;
    }
    m_memberCount = count;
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
    const uint32_t count = g_partySystem != nullptr ? 1 + g_partySystem->GetAllyCount() : 0;
    if (m_pending || leader != m_partyId || count != m_memberCount) {
        Apply(true);
    }
}
