#include "entity/actor/ActionCommand.h"

#include <bit>
#include <cstring>

#include "data/tables/DataRow.h"
#include "entity/core/OriginRows.h"

ActionCommand::ActionCommand()
{
    ResetBlocks();
}

const DataRow* ActionCommand::FindDefaultCommandRow()
{
    return FindTableRow(kCommandTable, kDefaultCommandRow);
}

void ActionCommand::ResetBlocks()
{
    for (float(&block)[kBlockWords] : m_blocks) {
        for (float& word : block) {
            word = 0.0f;
        }
        block[3] = -1.0f;
    }
}

void ActionCommand::ReleaseTarget()
{
    if (m_kind == kAction || m_kind == kRequest) {
        m_request.SetTarget(nullptr);
    }
}

uint32_t ActionCommand::CommandRowVariant() const
{
    uint32_t key = 0;
    if (m_commandRow == nullptr || !m_commandRow->GetKey(&key)) {
        return 0;
    }
    return key;
}

void ActionCommand::Reset()
{
    ReleaseTarget();
    m_request.Clear();
    m_commandRow = nullptr;
    m_kind = kEmpty;
    ResetBlocks();
    m_pointer = nullptr;
}

void ActionCommand::SetAction(uint32_t actionRowId, float parameter)
{
    ReleaseTarget();
    if (m_kind != kEmpty) {
        m_request.flags = 0;
        m_request.flagByte = 0;
    }
    m_kind = kAction;
    m_request.SetTarget(nullptr);
    m_request.actionRowId = actionRowId;
    m_request.variantId = CommandRowVariant();
    std::memset(m_request.parameters, 0, sizeof(m_request.parameters));
    m_request.parameters[kFloatParameter] = std::bit_cast<uint32_t>(parameter);
    m_request.parameters[kCopiedWordParameter] = m_copiedWord;
}

void ActionCommand::Assign(const BattleActionRequest& request)
{
    SetAction(request.actionRowId, 0.0f);
    m_request.Assign(request);
}

void ActionCommand::SetActionWithDefaultRow(uint32_t actionRowId, float parameter)
{
    m_commandRow = FindDefaultCommandRow();
    SetAction(actionRowId, parameter);
}

void ActionCommand::AssignWithDefaultRow(const BattleActionRequest& request)
{
    m_commandRow = FindDefaultCommandRow();
    Assign(request);
}

bool ActionCommand::SetRequest(const BattleActionRequest& request)
{
    ReleaseTarget();
    if (m_kind != kEmpty) {
        m_request.flags = 0;
        m_request.flagByte = 0;
    }
    m_kind = kRequest;
    m_request.actionRowId = 0;
    m_request.variantId = 0;
    m_request.Assign(request);
    m_request.variantId = CommandRowVariant();
    return m_commandRow != nullptr;
}

void ActionCommand::SetRaw(uint32_t a, uint32_t b)
{
    ReleaseTarget();
    if (m_kind != kEmpty) {
        m_request.Clear();
    }
    m_request.actionRowId = a;
    m_request.variantId = b;
    m_kind = kRaw;
}
