#include "entity/character/BehaviourModuleComponent.h"

#include <algorithm>

#include "data/tables/DataRow.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "game/services/TargetPoint.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/BehaviourModule.h"
#include "gameplay/PlayerController.h"
#include "platform/core/DeltaTimer.h"
#include "story/EventBus.h"

namespace behaviour_modules {

constexpr uint32_t kTargetingTable = 327;
constexpr uint32_t kPriorityColumn = 16 / 4;
constexpr uint32_t kSetIdColumn = 40 / 4;
constexpr uint32_t kMovementRowColumn = 116 / 4;
constexpr uint32_t kActionRowColumn = 120 / 4;
constexpr uint32_t kModeSetIdColumn = 36 / 4;
constexpr uint32_t kDropOnInterruptByte = 135;
constexpr uint32_t kDropOnResetByte = 137;
constexpr uint32_t kFlag145Byte = 145;
constexpr uint32_t kFlag158Byte = 158;
constexpr uint32_t kStepFlagByte = 9;
constexpr uint8_t kReasonRemoveAll = 1;
constexpr float kTicksPerSecond = 300000.0f;
constexpr float kTimer2Hold = 0.1f;
// The special gauge snaps down to the highest of these that it strictly exceeds.
constexpr uint32_t kGaugeSteps[] = {25200, 16800, 8400, 0};

uint32_t ModuleId(const BehaviourModule* module)
{
    uint32_t key = 0;
    return module != nullptr && module->row != nullptr && module->row->GetKey(&key) ? key : 0;
}

uint32_t Priority(const BehaviourModule* module)
{
    return RowWord(module->row, kPriorityColumn);
}

}  // namespace behaviour_modules

namespace bm = behaviour_modules;

BehaviourModuleComponent::~BehaviourModuleComponent()
{
    for (BehaviourModule* module : m_modules) {
        delete module;
    }
    m_modules.clear();
}

bool BehaviourModuleComponent::Initialize(const ComponentBuildContext& context)
{
    targeting.owner = context.entity;
    controlled.owner = context.entity;
    targeting.parameterRow = FindTableRow(bm::kTargetingTable, 0);
    return true;
}

void BehaviourModuleComponent::Shutdown(Entity*)
{
    targeting.Shutdown();
    if (g_playerController != nullptr) {
        g_playerController->RestoreOverride();
    }
    controlled.owner = nullptr;
    RemoveAllModules();
}

void BehaviourModuleComponent::BindTargeting()
{
    Entity* entity = GetEntity();
    auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    targeting.combat = combat;
    if (combat != nullptr && combat->GetOwnBodyPoint() != nullptr) {
        targeting.SeedTargets(combat->GetOwnBodyPoint());
    }
}

bool BehaviourModuleComponent::IsOwnerControlled() const
{
    const Entity* entity = GetEntity();
    return entity != nullptr && g_playerController != nullptr && entity->GetId() == g_playerController->controlledEntityId;
}

void BehaviourModuleComponent::AddModule(uint32_t id, const uint64_t* parameters)
{
    if (id == 0 || HasModule(id)) {
        return;
    }
    BehaviourModule* oldTop = m_modules.empty() ? nullptr : m_modules.back();
    const Entity* entity = GetEntity();
    BehaviourModule* module = CreateBehaviourModule(id, entity != nullptr ? entity->GetId() : 0, parameters);
    if (module != nullptr) {
        const uint32_t priority = bm::Priority(module);
        const auto at = std::find_if(m_modules.begin(), m_modules.end(),
                                     [priority](const BehaviourModule* listed) { return bm::Priority(listed) < priority; });
        m_modules.insert(at, module);
        module->OnAdded();
    }
    if (IsOwnerControlled()) {
        RecordAddedForPlayer(id, parameters);
    }
    BehaviourModule* newTop = m_modules.empty() ? nullptr : m_modules.back();
    if (newTop != oldTop) {
        if (oldTop != nullptr) {
            oldTop->OnLostTop();
        }
        newTop->OnBecameTop();
    }
}

void BehaviourModuleComponent::RecordAddedForPlayer(uint32_t id, const uint64_t* parameters)
{
    PlayerController& player = *g_playerController;
    const uint32_t stored = parameters != nullptr ? static_cast<uint32_t>(parameters[1]) : player.currentActionSetId;
    for (size_t i = 0; i < player.moduleEntries.size(); ++i) {
        const bool selected = player.selectedEntryValid && i == player.selectedEntry;
        if (!selected && player.moduleEntries[i].moduleId == id) {
            player.moduleEntries[i].storedValue = stored;
        }
    }
    if (player.selectedEntryValid && player.selectedEntry < player.moduleEntries.size() &&
        player.moduleEntries[player.selectedEntry].moduleId == id) {
        player.moduleEntries[player.selectedEntry].storedValue = 0;
        player.selectedEntryValid = false;
    }
}

void BehaviourModuleComponent::DropAt(size_t index, uint8_t reason)
{
    BehaviourModule* module = m_modules[index];
    m_modules.erase(m_modules.begin() + static_cast<std::ptrdiff_t>(index));
    module->OnRemoved(reason);
    delete module;
}

void BehaviourModuleComponent::RemoveModule(uint32_t id, uint8_t reason)
{
    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (bm::ModuleId(m_modules[i]) != id) {
            continue;
        }
        BehaviourModule* module = m_modules[i];
        const bool wasTop = i + 1 == m_modules.size();
        m_modules.erase(m_modules.begin() + static_cast<std::ptrdiff_t>(i));
        if (wasTop) {
            module->OnLostTop();
            if (!m_modules.empty()) {
                m_modules.back()->OnBecameTop();
            }
        }
        module->OnRemoved(reason);
        delete module;
        break;
    }
    for (uint32_t& slot : m_removals) {
        if (slot == id) {
            slot = 0;
        }
    }
}

void BehaviourModuleComponent::RemoveAllModules()
{
    while (!m_modules.empty()) {
        BehaviourModule* module = m_modules.front();
        if (m_modules.size() == 1) {
            module->OnLostTop();
        }
        DropAt(0, bm::kReasonRemoveAll);
    }
}

void BehaviourModuleComponent::DropFlagged(uint32_t rowByte, uint8_t reason, bool reset)
{
    // Each module in turn (reset first when asked); a flagged module other than the top one
    // goes at once, the top one through RemoveModule afterwards so that the next becomes top.
    BehaviourModule* top = m_modules.empty() ? nullptr : m_modules.back();
    size_t i = 0;
    while (i < m_modules.size()) {
        BehaviourModule* module = m_modules[i];
        if (reset) {
            module->OnReset(reason);
        }
        if (module != top && RowByte(module->row, rowByte) != 0) {
            DropAt(i, reason);
        } else {
            ++i;
        }
    }
    if (top != nullptr && RowByte(top->row, rowByte) != 0) {
        RemoveModule(bm::ModuleId(top), reason);
    }
}

void BehaviourModuleComponent::ResetModules(uint8_t reason)
{
    DropFlagged(bm::kDropOnResetByte, reason, true);
    if (g_playerController != nullptr) {
        g_playerController->RestoreOverride();
    }
    controlled.countdownB = 0.0f;
    controlled.resetFlag = 0;
}

void BehaviourModuleComponent::DropInterruptibleModules(uint8_t reason)
{
    DropFlagged(bm::kDropOnInterruptByte, reason, false);
}

void BehaviourModuleComponent::EndGaugeModule(bool keepGauge)
{
    Entity* entity = GetEntity();
    auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    BattleParameters* parameters = combat != nullptr ? combat->GetBattleParameters() : nullptr;
    if (!keepGauge && parameters != nullptr && !parameters->specialGaugeLocked &&
        (parameters->flags & BattleParameters::kFlagKeepBattleValue) == 0) {
        for (uint32_t step : bm::kGaugeSteps) {
            if (parameters->specialGauge > step) {
                parameters->specialGauge = step;
                break;
            }
        }
    }
    RemoveModule(kGaugeModule, 0);
}

uint32_t BehaviourModuleComponent::RequestRemoveModule(uint32_t id)
{
    uint32_t slot = 0;
    while (slot < kRemovalSlots && m_removals[slot] != id && m_removals[slot] != 0) {
        ++slot;
    }
    if (slot < kRemovalSlots) {
        m_removals[slot] = id;
    } else {
        m_removals[0] = id;
    }
    if (m_pendingAdd == id) {
        m_pendingAdd = 0;
    }
    return slot;
}

void BehaviourModuleComponent::ApplyRequests()
{
    const bool removals = std::any_of(std::begin(m_removals), std::end(m_removals), [](uint32_t id) { return id != 0; });
    if (!removals && m_pendingAdd == 0 && m_pendingReplace == 0) {
        return;
    }
    if (m_pendingReplace != 0) {
        RemoveAllModules();
        AddModule(m_pendingReplace, m_parameters);
    }
    for (uint32_t slot = 0; slot < kRemovalSlots; ++slot) {
        if (const uint32_t id = m_removals[slot]; id != 0) {
            RemoveModule(id, 0);
        }
    }
    if (m_pendingAdd != 0) {
        AddModule(m_pendingAdd, m_parameters);
    }
    m_pendingAdd = 0;
    std::fill(std::begin(m_removals), std::end(m_removals), 0u);
    m_pendingReplace = 0;
    std::fill(std::begin(m_parameters), std::end(m_parameters), uint64_t(0));
}

BehaviourModule* BehaviourModuleComponent::GetTopModule(bool activeOnly) const
{
    if (!activeOnly) {
        return m_modules.empty() ? nullptr : m_modules.back();
    }
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->IsActive()) {
            return *it;
        }
    }
    return nullptr;
}

uint32_t BehaviourModuleComponent::GetTopModuleId() const
{
    return bm::ModuleId(GetTopModule(false));
}

BehaviourModule* BehaviourModuleComponent::FindModule(uint32_t id) const
{
    for (BehaviourModule* module : m_modules) {
        if (bm::ModuleId(module) == id) {
            return module;
        }
    }
    return nullptr;
}

void BehaviourModuleComponent::CollectModuleIds(std::vector<uint32_t>* ids) const
{
    for (const BehaviourModule* module : m_modules) {
        ids->push_back(bm::ModuleId(module));
    }
}

bool BehaviourModuleComponent::IsTopModuleSpecial() const
{
    const uint32_t top = GetTopModuleId();
    return top == 45 || top == 46 || top == 47 || top == 56;
}

bool BehaviourModuleComponent::GetTopModuleStepFlag() const
{
    const BehaviourModule* top = GetTopModule(false);
    if (top == nullptr || top->stepRows == nullptr || top->currentStep >= top->stepCount) {
        return false;
    }
    return RowByte(top->stepRows[top->currentStep], bm::kStepFlagByte) != 0;
}

uint32_t BehaviourModuleComponent::GetTopModuleMovementRowId() const
{
    const BehaviourModule* top = GetTopModule(false);
    return top != nullptr ? RowWord(top->row, bm::kMovementRowColumn) : 0;
}

uint32_t BehaviourModuleComponent::GetActionRowId() const
{
    if (m_modules.empty()) {
        return 0;
    }
    const uint32_t top = RowWord(m_modules.back()->row, bm::kActionRowColumn);
    return top != 0 ? top : RowWord(m_modules.front()->row, bm::kActionRowColumn);
}

bool BehaviourModuleComponent::AllModulesFlag145() const
{
    return std::all_of(m_modules.begin(), m_modules.end(),
                       [](const BehaviourModule* module) { return RowByte(module->row, bm::kFlag145Byte) != 0; });
}

bool BehaviourModuleComponent::AnyModuleFlag158() const
{
    return std::any_of(m_modules.begin(), m_modules.end(),
                       [](const BehaviourModule* module) { return RowByte(module->row, bm::kFlag158Byte) != 0; });
}

uint32_t BehaviourModuleComponent::GetSetId() const
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        uint32_t id = RowWord((*it)->row, bm::kSetIdColumn);
        if (id == 0 && (*it)->hasMode) {
            id = RowWord((*it)->modeRow, bm::kModeSetIdColumn);
        }
        if (id != 0) {
            return id;
        }
    }
    return 0;
}

void BehaviourModuleComponent::NotifyA(uint64_t value)
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->OnNotifyA(value);
    }
}

void BehaviourModuleComponent::NotifyB(uint64_t value)
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->OnNotifyB(value);
    }
}

void BehaviourModuleComponent::NotifyC(uint64_t a, uint64_t b)
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->OnNotifyC(a, b);
    }
}

void BehaviourModuleComponent::NotifyD(uint64_t value)
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->OnNotifyD(value);
    }
}

void BehaviourModuleComponent::UpdateStep(const DeltaTimer& frame)
{
    ApplyRequests();
    const Entity* entity = GetEntity();
    controlObject.Update(frame, entity != nullptr ? entity->GetId() : 0);
    if (BehaviourModule* top = GetTopModule(false)) {
        top->UpdateTop(frame);
    }
    for (BehaviourModule* module : std::vector<BehaviourModule*>(m_modules.rbegin(), m_modules.rend())) {
        module->UpdateAny(frame);
    }
}

void BehaviourModuleComponent::InputStep(const DeltaTimer& frame, const InputActionState* input, Entity* entity,
                                         MovementCommand* command)
{
    BehaviourModule* top = GetTopModule(false);
    if (top == nullptr) {
        return;
    }
    top->BeginInput(frame, input, entity, command);
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->PeekInput(frame, input, entity, command);
    }
    // Every module that asked to go is collected first, however many there are, then removed
    // in that order.
    std::vector<uint32_t> flagged;
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->removalRequested != 0) {
            flagged.push_back(bm::ModuleId(*it));
        }
    }
    for (uint32_t id : flagged) {
        RemoveModule(id, 0);
    }
    if (!flagged.empty()) {
        top = GetTopModule(false);
        if (top == nullptr) {
            return;
        }
    }
    top->UpdateTargeting(frame, input, entity, &targeting);
    top->HandleTopInput(frame, input, entity, command);
    if (g_playerController != nullptr && g_playerController->auxiliaryInputEnabled &&
        g_playerController->auxiliaryInput != nullptr) {
        g_playerController->auxiliaryInput->HandleInput(input, entity, command);
    }
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->ConsumeInput(frame, input, entity, command)) {
            break;
        }
    }
    top->EndInput(frame, input, entity, command);
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        (*it)->AfterInput(frame, input, entity, command);
    }
    if (TargetPoint* previous = targeting.GetPrevious()) {
        if (previous->GetKind() == TargetPoint::kNone || (previous->GetBlockingFlags() & (1u << 4)) == 0) {
            targeting.ClearPrevious();
        }
    }
    controlled.inputFlag = 0;
    controlled.inputValue = 0;
}

void BehaviourModuleComponent::LateStep(const DeltaTimer& frame)
{
    ApplyRequests();
    const float scaled = static_cast<float>(frame.DeltaSeconds());
    const float unscaled = static_cast<float>(frame.delta) / bm::kTicksPerSecond;
    if (PlayerController* player = g_playerController) {
        if ((player->flagWord & PlayerController::kFlagSkipTimer1) != 0) {
            player->flagWord &= ~PlayerController::kFlagSkipTimer1;
        } else if (player->timer1 > 0.0f) {
            player->timer1 -= scaled;
        }
        if ((player->flagWord & PlayerController::kFlagTimer2) != 0) {
            if (player->timer2 >= bm::kTimer2Hold) {
                player->flagWord &= ~PlayerController::kFlagTimer2;
                player->timer2 = 0.0f;
            }
            player->timer2 += unscaled;
        }
    }
    if (BehaviourModule* top = GetTopModule(false)) {
        (void)top->LateUpdate(frame);
    }
    if (controlled.countdownA > 0.0f) {
        controlled.countdownA -= scaled;
        if (controlled.countdownA < 0.0f) {
            if (g_playerController != nullptr && g_playerController->pendingResult != nullptr) {
                g_playerController->pendingResult->OnPendingResult(controlled.pendingResult);
            }
            controlled.countdownA = 0.0f;
            controlled.pendingResult = 0;
        }
    }
    if (controlled.countdownB > 0.0f) {
        controlled.countdownB -= unscaled;
        if (controlled.countdownB <= 0.0f && g_playerController != nullptr) {
            g_playerController->RestoreOverride();
        }
    }
}

void BehaviourModuleComponent::AnnounceModuleEvent(uint32_t entityId)
{
    if (entityId == 0 || g_eventBus == nullptr) {
        return;
    }
    const GameEventArgument arguments[] = {{GameEvent::kKindEntityId, entityId}, {GameEvent::kKindFirstParam, 3},
                                           {GameEvent::kKindFirstParam + 1, 0}};
    g_eventBus->Broadcast(kModuleEvent, arguments, 3);
}
