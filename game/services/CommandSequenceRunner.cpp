#include "game/services/CommandSequenceRunner.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "game/services/CommandSequenceFactory.h"
#include "game/services/SequenceMemory.h"

TORVALE_DEFINE_RUNTIME_TYPE(CommandSequenceRunner, RefCountedObject);

namespace {

const DataTable* FindSequenceTable(int32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(id) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

// Byte offsets of a step row's data record.
constexpr uint64_t kStepTypeAt = 4;
constexpr uint64_t kStepParametersAt = 8;
constexpr uint64_t kStepParameterCountAt = 12;
constexpr uint64_t kStepTargetKindAt = 16;
constexpr uint64_t kStepTargetAt = 20;
constexpr uint64_t kStepRecordSize = 24;
constexpr uint64_t kParameterEntrySize = 8;

uint32_t ReadStepWord(const uint8_t* record, uint64_t at)
{
    uint32_t value;
    std::memcpy(&value, record + at, sizeof(value));
    return value;
}

}  // namespace

bool ReadSequenceStep(const DataTable& table, int32_t sequenceId, uint32_t position, SequenceStep* out)
{
    const DataRow* row = table.FindGroupRow(static_cast<uint32_t>(sequenceId), position);
    const uint8_t* record = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (record == nullptr) {
        return false;
    }
    *out = SequenceStep{};
    out->type = static_cast<int32_t>(ReadStepWord(record, kStepTypeAt));
    uint16_t targetKind;
    std::memcpy(&targetKind, record + kStepTargetKindAt, sizeof(targetKind));
    const int32_t target = static_cast<int32_t>(ReadStepWord(record, kStepTargetAt));
    if (targetKind == SequenceStep::kTargetCharacter) {
        out->characterId = target;
    } else if (targetKind == SequenceStep::kTargetLayoutId) {
        out->layoutId = target;
    } else if (targetKind == SequenceStep::kTargetGroup) {
        out->groupId = target;
    }
    // The parameter array lies after the record's fixed words and within the table's records;
    // only three parameters fit a step.
    const uint64_t at = ReadStepWord(record, kStepParametersAt);
    uint64_t count = ReadStepWord(record, kStepParameterCountAt);
    count = count < SequenceStep::kMaxParameters ? count : SequenceStep::kMaxParameters;
    const uint64_t room = table.LargestRecord();
    if (at < kStepRecordSize || at > room) {
        count = 0;
    } else if (count > (room - at) / kParameterEntrySize) {
        count = (room - at) / kParameterEntrySize;
    }
    for (uint64_t i = 0; i < count; ++i) {
        out->parameters[i] = static_cast<int32_t>(ReadStepWord(record, at + i * kParameterEntrySize + 4));
    }
    out->parameterCount = static_cast<uint32_t>(count);
    return true;
}

CommandSequenceRunner::CommandSequenceRunner(SequenceRunnerOwner* owner, Allocator* pool)
    : m_owner(owner), m_pool(pool)
{
    // Two command blocks of the runner's own memory: the pool never grows.
    if (m_commands.Initialize(nullptr, kLockNone, nullptr, GetSequenceBackingAllocator()) >= 0) {
        (void)m_commands.Configure(sizeof(m_commandMemory), CommandSequenceFactory::kCommandBlockSize, m_commandMemory,
                                   0);
    }
}

CommandSequenceRunner::~CommandSequenceRunner()
{
    DropCommand();
    m_commands.Terminate();
}

void CommandSequenceRunner::Destroy()
{
    Allocator* pool = m_pool;
    this->~CommandSequenceRunner();
    pool->Free(this, sizeof(CommandSequenceRunner));
}

void CommandSequenceRunner::Start(int32_t sequenceId, const SequenceContext& context)
{
    if (sequenceId == 0) {
        return;
    }
    Reset();
    const DataTable* table = FindSequenceTable(kStepTableId);
    const uint32_t count = table != nullptr ? table->CountGroupRows(static_cast<uint32_t>(sequenceId)) : 0;
    if (count == 0) {
        return;
    }
    m_context = context;
    m_sequenceId = sequenceId;
    m_cursor = 0;
    m_stepCount = count;
    RunSteps();
    if (m_command != nullptr) {
        m_owner->AddRunner(this);
    }
}

bool CommandSequenceRunner::Update(float seconds)
{
    if (m_command != nullptr) {
        m_inStep = true;
        const bool running = m_command->Continue(seconds);
        m_inStep = false;
        if (running && !m_resetPending) {
            return true;
        }
        DropCommand();
    }
    RunSteps();
    return m_command != nullptr;
}

void CommandSequenceRunner::Reset()
{
    m_context = SequenceContext{};
    m_sequenceId = 0;
    m_cursor = 0;
    m_stepCount = 0;
    if (m_inStep) {
        // The command is inside its own call: it goes once that call returns.
        m_resetPending = true;
        return;
    }
    DropCommand();
}

void CommandSequenceRunner::DropCommand()
{
    CommandSequenceFactory::Destroy(&m_commands, m_command);
    m_command = nullptr;
    m_resetPending = false;
}

bool CommandSequenceRunner::IsStepPassedOver(int32_t type) const
{
    if (m_context.filterA == 0 && m_context.filterB == 0) {
        return false;
    }
    const DataTable* types = FindSequenceTable(kCommandTypeTableId);
    const DataRow* row = types != nullptr ? types->FindRow(static_cast<uint32_t>(type)) : nullptr;
    const uint8_t* record = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (record == nullptr) {
        return false;
    }
    const bool marked = record[4] != 0;
    return m_context.filterA != 0 ? !marked : marked;
}

void CommandSequenceRunner::RunSteps()
{
    const DataTable* table = FindSequenceTable(kStepTableId);
    while (m_command == nullptr && m_cursor < m_stepCount && table != nullptr) {
        SequenceStep step;
        const bool found = ReadSequenceStep(*table, m_sequenceId, m_cursor, &step);
        ++m_cursor;
        if (!found || step.type == 0 || IsStepPassedOver(step.type)) {
            continue;
        }
        SequenceCommand* command = CommandSequenceFactory::Create(&m_commands, step.type);
        if (command == nullptr) {
            continue;
        }
        command->SetContext(this);
        m_command = command;
        m_inStep = true;
        const bool running = command->Begin(step) != nullptr;
        m_inStep = false;
        if (!running || m_resetPending) {
            DropCommand();
        }
    }
    if (m_command == nullptr && m_cursor >= m_stepCount) {
        m_stepCount = 0;
    }
}
