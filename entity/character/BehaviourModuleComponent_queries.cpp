// The behaviour-module component's questions about modes, commands and abilities.
#include "entity/character/BehaviourModuleComponent.h"

#include <algorithm>

#include "data/tables/DataRow.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "gameplay/BehaviourModule.h"
#include "gameplay/PlayerController.h"

namespace behaviour_queries {

constexpr uint32_t kAbilityRowColumn = 60 / 4;
constexpr uint32_t kCommandRowColumn = 104 / 4;
constexpr uint32_t kBlocksCommandsByte = 138;
constexpr uint32_t kFlag151Byte = 151;
constexpr uint32_t kActionRowFlagByte = 312;
constexpr uint32_t kModeParameterColumn = 60 / 4;
constexpr uint32_t kModeAction52Column = 52 / 4;
constexpr uint32_t kModeAction56Column = 56 / 4;
constexpr uint32_t kModeValue68Column = 68 / 4;
constexpr uint32_t kModeValue72Column = 72 / 4;
constexpr uint32_t kModeValue80Column = 80 / 4;
constexpr uint32_t kSetAbilityRowColumn = 48 / 4;
constexpr uint32_t kCommandTable = 728;
constexpr uint32_t kAbilityTable = 619;
// The ability set whose readiness gives command row 4, and the set that steers the mode
// actions under condition 76.
constexpr uint32_t kCommandAbilitySet = 7;
constexpr uint32_t kCommandRowOfSet = 4;
constexpr uint32_t kModeAbilitySet = 9;
constexpr uint32_t kCondition82Action = 394;
constexpr uint32_t kSetStateAction = 352;
constexpr uint32_t kSetIdleAction = 353;

bool ReadyForCommandRow()
{
    const AbilitySet* set = g_playerController != nullptr && g_playerController->abilitySets.inUse != 0
                                ? g_playerController->abilitySets.FindSet(kCommandAbilitySet)
                                : nullptr;
    return set != nullptr && set->ready;
}

}  // namespace behaviour_queries

namespace bq = behaviour_queries;

const DataRow* BehaviourModuleComponent::GetTopMode() const
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->hasMode) {
            return (*it)->modeRow;
        }
    }
    return nullptr;
}

uint32_t BehaviourModuleComponent::FirstActiveModeValue(uint32_t column) const
{
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->IsActive() && (*it)->hasMode) {
            if (const uint32_t value = RowWord((*it)->modeRow, column); value != 0) {
                return value;
            }
        }
    }
    return 0;
}

uint32_t BehaviourModuleComponent::GetModeParameter(uint32_t index, bool topActiveOnly) const
{
    const uint32_t column = bq::kModeParameterColumn + index;
    if (topActiveOnly) {
        const BehaviourModule* top = GetTopModule(true);
        return top != nullptr && top->hasMode ? RowWord(top->modeRow, column) : 0;
    }
    return FirstActiveModeValue(column);
}

uint32_t BehaviourModuleComponent::GetModeRowValue68() const { return FirstActiveModeValue(bq::kModeValue68Column); }

uint32_t BehaviourModuleComponent::GetModeRowValue72() const { return FirstActiveModeValue(bq::kModeValue72Column); }

uint32_t BehaviourModuleComponent::GetModeRowValue80() const
{
    const BehaviourModule* mode = FindModule(kModeModule);
    if (mode != nullptr && mode->hasMode) {
        return RowWord(mode->modeRow, bq::kModeValue80Column);
    }
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->hasMode) {
            if (const uint32_t value = RowWord((*it)->modeRow, bq::kModeValue80Column); value != 0) {
                return value;
            }
        }
    }
    return 0;
}

uint32_t BehaviourModuleComponent::GetTopModeRowValue80() const
{
    const BehaviourModule* top = GetTopModule(true);
    if (top == nullptr) {
        return 0;
    }
    const BehaviourModule* mode = FindModule(kModeModule);
    if (mode != nullptr && mode->hasMode) {
        return RowWord(mode->modeRow, bq::kModeValue80Column);
    }
    return top->hasMode ? RowWord(top->modeRow, bq::kModeValue80Column) : 0;
}

uint32_t BehaviourModuleComponent::TopModeAction(uint32_t column) const
{
    const BehaviourModule* top = GetTopModule(true);
    if (top == nullptr || (top->hasMode && RowWord(top->modeRow, column) == 0)) {
        return 0;
    }
    const BehaviourModule* mode = FindModule(kModeModule);
    if (mode != nullptr && mode->hasMode) {
        return RowWord(mode->modeRow, column);
    }
    if (g_playerController != nullptr && g_playerController->condition82) {
        return bq::kCondition82Action;
    }
    if (g_playerController != nullptr && g_playerController->condition76) {
        if (const AbilitySet* set = g_playerController->abilitySets.FindSet(bq::kModeAbilitySet)) {
            return set->state != 0 ? bq::kSetStateAction : bq::kSetIdleAction;
        }
    }
    return top->hasMode ? RowWord(top->modeRow, column) : 0;
}

uint32_t BehaviourModuleComponent::GetTopModeAction52() const { return TopModeAction(bq::kModeAction52Column); }

uint32_t BehaviourModuleComponent::GetTopModeAction56() const { return TopModeAction(bq::kModeAction56Column); }

bool BehaviourModuleComponent::AllModulesFlag151() const
{
    if (!std::all_of(m_modules.begin(), m_modules.end(),
                     [](const BehaviourModule* module) { return RowByte(module->row, bq::kFlag151Byte) != 0; })) {
        return false;
    }
    const DataRow* action = g_playerController != nullptr ? g_playerController->currentActionRow : nullptr;
    uint32_t key = 0;
    return action == nullptr || !action->GetKey(&key) || key == 0 || RowByte(action, bq::kActionRowFlagByte) != 0;
}

uint32_t BehaviourModuleComponent::GetCommandRowId() const
{
    const BehaviourModule* here = FindModule(kCommandModule);
    const Entity* controlled = combat_lookups::FindLiveEntity(combat_lookups::ControlledEntityId());
    const auto* controlledModules = controlled != nullptr ? controlled->Get<BehaviourModuleComponent>() : nullptr;
    const BehaviourModule* controlledCommand = controlledModules != nullptr ? controlledModules->FindModule(kCommandModule) : nullptr;
    const bool stateBit = controlledCommand != nullptr && (controlledCommand->stateByte & 1) != 0;
    if (stateBit) {
        if (here != nullptr) {
            if (const uint32_t row = RowWord(here->row, bq::kCommandRowColumn); row != 0) {
                return row;
            }
        } else if (bq::ReadyForCommandRow()) {
            return bq::kCommandRowOfSet;
        }
    } else if (here == nullptr && bq::ReadyForCommandRow()) {
        return bq::kCommandRowOfSet;
    }
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        if ((*it)->removalRequested == 0) {
            if (const uint32_t row = RowWord((*it)->row, bq::kCommandRowColumn); row != 0) {
                return row;
            }
        }
    }
    return 0;
}

uint32_t BehaviourModuleComponent::GetCommandValue(uint32_t index) const
{
    const uint32_t id = GetCommandRowId();
    return id != 0 ? RowWord(FindTableRow(bq::kCommandTable, id), index + 1) : 0;
}

int32_t BehaviourModuleComponent::GetAbilityValue(uint32_t index) const
{
    const BehaviourModule* top = GetTopModule(false);
    if (const uint32_t ability = top != nullptr ? RowWord(top->row, bq::kAbilityRowColumn) : 0; ability != 0) {
        return static_cast<int32_t>(RowWord(FindTableRow(bq::kAbilityTable, ability), index + 1));
    }
    const AbilitySet* set = g_playerController != nullptr ? g_playerController->abilitySets.GetCurrentSet() : nullptr;
    return set != nullptr ? set->GetValue(index) : 0;
}

uint32_t BehaviourModuleComponent::GetAbilityRowId() const
{
    const BehaviourModule* top = GetTopModule(true);
    if (const uint32_t ability = top != nullptr ? RowWord(top->row, bq::kAbilityRowColumn) : 0; ability != 0) {
        return ability;
    }
    const AbilitySet* set = g_playerController != nullptr ? g_playerController->abilitySets.GetCurrentSet() : nullptr;
    return set != nullptr ? RowWord(set->row, bq::kSetAbilityRowColumn) : 0;
}

bool BehaviourModuleComponent::CanTakeCommand() const
{
    if (std::any_of(m_modules.begin(), m_modules.end(),
                    [](const BehaviourModule* module) { return RowByte(module->row, bq::kBlocksCommandsByte) != 0; })) {
        return true;
    }
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    const auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    if (character == nullptr || combat == nullptr) {
        return false;
    }
    const PlayerController* player = g_playerController;
    const bool controlReady =
        (player != nullptr && (player->controlState == 2 || player->controlState == 3)) || controlObject.IsReady();
    if (controlReady && (!combat->IsStateControllerBusy() || character->IsReadyForCommand(*entity, false))) {
        return true;
    }
    return player != nullptr && (player->flagWord & 0x3) != 0 && character->CanPerformKind12(*entity);
}
