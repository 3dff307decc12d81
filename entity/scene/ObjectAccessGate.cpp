#include "entity/scene/ObjectAccessGate.h"

#include <algorithm>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PlayerController.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"

namespace {

constexpr uint32_t kConditionSetTable = 73;
constexpr uint32_t kReportedFlag = 17;

bool ConditionMet(uint32_t id)
{
    return id == 0 || (g_gameConditionManager != nullptr && g_gameConditionManager->IsConditionMet(id));
}

// Condition sets 0 and 2 always hold, 1 never; others need every kind-1 row of their group met.
bool ConditionSetHolds(uint32_t setId)
{
    if (setId == 0 || setId == 2) {
        return true;
    }
    if (setId == 1) {
        return false;
    }
    DataTableManager* manager = DataTableManager::Get();
    DataTable* table = manager != nullptr ? manager->FindTable(kConditionSetTable) : nullptr;
    if (table == nullptr) {
        return true;
    }
    const DataRowSpan rows = table->GetGroupRows(setId);
    for (uint32_t i = 0; i < rows.count; ++i) {
        const auto* data = static_cast<const uint8_t*>(rows.first[i].GetData());
        if (data == nullptr) {
            continue;
        }
        int32_t kind = 0;
        uint32_t condition = 0;
        std::memcpy(&kind, data + 4, 4);
        std::memcpy(&condition, data + 8, 4);
        if (kind == 1 && !ConditionMet(condition)) {
            return false;
        }
    }
    return true;
}

int32_t RequestPriority(int32_t request)
{
    return request == 3 ? 1 : (request == 5 ? 2 : 0);
}

}  // namespace

void ObjectAccessGate::Setup(const ObjectAccessGateDesc& desc)
{
    m_owner = desc.owner;
    m_gateState = 2;
    std::copy(desc.switchBytes, desc.switchBytes + 8, m_switch);
    m_listKind = desc.listKind;
    m_listId = desc.listId;
    m_listCheck = desc.listCheck;
    m_locked = desc.locked;
    m_baseLevel = m_locked ? 1 : 4;
    m_hasConditions = desc.hasConditions && (desc.conditionId != 0 || desc.conditionSetId != 0);
    if (m_hasConditions) {
        m_conditionId = desc.conditionId;
        m_conditionSetId = desc.conditionSetId;
        m_conditionsLive = true;
    }
    ReleaseInterestPoint();
    if (desc.holdStreaming && desc.position.sector != nullptr) {
        m_interestPoint = CreateStreamingInterestPoint(desc.position, this);
        m_streamingLevel = 1;
        m_hasInterestPoint = m_interestPoint != 0;
    }
    m_slot.Setup(desc.slot);
    m_accessMode.script = desc.machineOwner;
    m_accessMode.flags = (desc.accessFlagBytes[0] != 0 ? kAccessAllowed : 0u) | (desc.accessFlagBytes[1] != 0 ? kSecondMode : 0u);
    m_machine.Start(&m_accessMode, &LookupAccessModeHandler);
    m_reportingOwner = desc.reportingOwner;
    m_reportFlags = (desc.reportBytes[0] != 0 ? 1u : 0u) | (desc.reportBytes[1] != 0 ? 2u : 0u);
}

void ObjectAccessGate::Reset()
{
    m_gateState = 1;
    m_owner = nullptr;
    std::fill(m_inputs, m_inputs + 5, 0);
    m_combined = 0;
    m_running = false;
    ReleaseInterestPoint();
    m_slot.Release();
}

ObjectAccessGate::~ObjectAccessGate() { ReleaseInterestPoint(); }

void ObjectAccessGate::ReleaseInterestPoint()
{
    if (m_interestPoint != 0) {
        ReleaseStreamingInterestPoint(m_interestPoint);
        m_interestPoint = 0;
    }
    m_hasInterestPoint = false;
    m_streamingLevel = 0;
}

void ObjectAccessGate::Start()
{
    m_starting = true;
    m_running = true;
    m_baseLevel = m_locked ? 2 : 4;
    Evaluate(0x1F, true);
    m_starting = false;
}

void ObjectAccessGate::Stop()
{
    m_stopping = true;
    m_running = false;
    m_baseLevel = m_locked ? 2 : 4;
    Evaluate((1u << kBase) | (1u << kStreaming), true);
    m_stopping = false;
    m_gateState = 1;
}

void ObjectAccessGate::Unlock()
{
    m_baseLevel = m_locked ? 3 : 4;
    Evaluate(1u << kBase, true);
}

void ObjectAccessGate::Open()
{
    m_baseLevel = 4;
    Evaluate(1u << kBase, true);
}

void ObjectAccessGate::Tick(DeltaTimer& timer)
{
    if (m_running) {
        uint32_t mask = 0;
        if (m_hasConditions && m_conditionsLive) mask |= 1u << kConditions;
        if (m_hasInterestPoint) mask |= 1u << kStreaming;
        if (m_listCheck) mask |= 1u << kList;
        Evaluate(mask, true);
    }
    if ((m_accessMode.flags & kUpdateWanted) != 0) {
        m_machine.Send(StateMachine::kEventUpdate, &timer);
    }
}

void ObjectAccessGate::SetSwitchState(uint8_t state)
{
    if (m_switch[0] == 0 || m_switch[1] == 0) {
        return;
    }
    m_switch[2] = state;
    if (m_running) {
        Evaluate(1u << kSwitch, true);
    }
}

void ObjectAccessGate::SetPairState(uint8_t first, uint8_t second)
{
    if (m_switch[0] == 0 || m_switch[3] == 0) {
        return;
    }
    m_switch[4] = first;
    m_switch[5] = second;
    if (m_running) {
        Evaluate(1u << kSwitch, true);
    }
}

bool ObjectAccessGate::OfferAccess(int32_t request)
{
    if (m_gateState == 0) {
        return false;
    }
    if (m_gateState == 1) {
        return true;
    }
    int32_t value = 0, b = 0, a = 0;
    ReadState(&value, &b, &a);
    if (a != 0) {
        return true;
    }
    if (m_owner == nullptr) {
        return false;
    }
    if (m_pending == kNoRequest || RequestPriority(request) >= RequestPriority(m_pending)) {
        m_pending = request;
    }
    return true;
}

void ObjectAccessGate::FlushAccess(DeltaTimer* timer)
{
    m_gateState = 0;
    if (m_pending != kNoRequest && m_owner != nullptr) {
        const int32_t request = m_pending;
        m_pending = kNoRequest;
        m_owner->OnAccess(m_slot.Read(), request, timer);
    }
}

void ObjectAccessGate::ReadState(int32_t* value, int32_t* b, int32_t* a) const
{
    const ObjectStateRecord record = m_slot.Read();
    *value = record.value;
    *b = record.b;
    *a = record.a;
}

bool ObjectAccessGate::IsPlayerFree() const
{
    if ((m_reportFlags & 4u) == 0) {
        return true;
    }
    if (g_playerController == nullptr) {
        return true;
    }
    return !g_playerController->riding && (g_playerController->controlFlags & (0x100u | 0x4000u)) == 0;
}

void ObjectAccessGate::SetAccessMode(bool on)
{
    const uint32_t flags = m_accessMode.flags;
    if ((flags & (kAccessAllowed | kSecondMode)) == 0 || ((flags & kModeActive) != 0) == on) {
        return;
    }
    if (!((flags & kAccessAllowed) != 0 || !on)) {
        return;
    }
    m_accessMode.flags = on ? flags | kModeActive : flags & ~kModeActive;
    m_machine.ChangeState(on ? 1 : 0);
}

void ObjectAccessGate::SetReported(bool on)
{
    if ((m_reportFlags & 1u) == 0 || ((m_reportFlags & 4u) != 0) == on) {
        return;
    }
    m_reportFlags = on ? m_reportFlags | 4u : m_reportFlags & ~4u;
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    if (flags == nullptr || m_reportingOwner == nullptr || m_reportingOwner->requestKey == nullptr) {
        return;
    }
    if (on) {
        flags->Request(&m_reportingOwner->requestKey, kReportedFlag);
    } else {
        flags->Release(&m_reportingOwner->requestKey, kReportedFlag);
    }
}

void ObjectAccessGate::OnStreamingLevel(int32_t level)
{
    if (!m_hasInterestPoint) {
        return;
    }
    m_streamingLevel = level;
    Evaluate(1u << kStreaming, false);
    const bool high = m_combined == 3 || m_combined == 4;
    if ((high && (level == 3 || level == 4)) || (!high && m_combined == level)) {
        if (m_owner != nullptr) {
            m_owner->OnAccessLevel(m_combined, m_starting, m_stopping);
        }
    }
}

void ObjectAccessGate::OnStreamingComplete()
{
    if (m_combined == 2 && m_owner != nullptr && !m_owner->CompletionQuery(m_combined, 0)) {
        return;
    }
    OnStreamingLevel(4);
}

bool ObjectAccessGate::MayReleaseStreaming()
{
    if (m_combined != 3 && m_combined != 4) {
        return true;
    }
    return m_owner == nullptr || m_owner->CompletionQuery(m_combined, 0);
}

bool ObjectAccessGate::AnswerStreamingQuery(int32_t value)
{
    return m_owner == nullptr || m_owner->CompletionQuery(m_combined, value);
}

void ObjectAccessGate::Evaluate(uint32_t mask, bool notify)
{
    if ((mask & (1u << kBase)) != 0) {
        m_inputs[kBase] = m_baseLevel;
    }
    if ((mask & (1u << kConditions)) != 0) {
        m_inputs[kConditions] =
            !m_hasConditions || (ConditionMet(m_conditionId) && ConditionSetHolds(m_conditionSetId)) ? 4 : 1;
    }
    if ((mask & (1u << kStreaming)) != 0) {
        m_inputs[kStreaming] = m_hasInterestPoint ? m_streamingLevel : 4;
    }
    if ((mask & (1u << kSwitch)) != 0) {
        int32_t level = 4;
        if (m_switch[0] != 0) {
            level = m_switch[1] != 0 ? (m_switch[2] != 0 ? 4 : 1) : 4;
            if (m_switch[3] != 0) {
                const int32_t pair = m_switch[5] != 0 ? 4 : (m_switch[4] != 0 ? 2 : 1);
                level = std::min(level, pair);
            }
        }
        m_inputs[kSwitch] = level;
    }
    if ((mask & (1u << kList)) != 0) {
        bool listed = false;
        if (m_listKind == 10 && g_scriptSystem != nullptr) {
            const auto& ids = g_scriptSystem->idList;
            listed = std::find(ids.begin(), ids.end(), m_listId) != ids.end();
        }
        m_inputs[kList] = !m_listCheck || listed ? 4 : 1;
    }
    int32_t combined = 5;
    for (int32_t input : m_inputs) {
        combined = std::min(combined, input);
    }
    m_combined = combined;
    if (notify && m_owner != nullptr) {
        m_owner->OnAccessLevel(m_combined, m_starting, m_stopping);
    }
}

int32_t SelectAccessReaction(int32_t request, bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, bool f7, bool f8)
{
    switch (request) {
    case 1:
        return f4 || f5 || f6 ? 1 : 0;
    case 2:
        if (f3) return 2;
        if (f4) return f1 && f7 ? 2 : (f2 ? 3 : 0);
        if (f5 || f6) return f2 ? 3 : 4;
        return 0;
    case 3:
        if (f3) return 2;
        return (f4 && f8) || f6 ? 5 : 0;
    case 4:
        if (f3) return 2;
        return f5 || (f4 && f8) ? 6 : 0;
    default:
        return 0;
    }
}
