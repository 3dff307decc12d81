#pragma once
// CommandSequenceRunner: runs one command sequence, the rows of data table 245 of one sequence id
// in step order. Scripts get a runner from the CommandSequenceSystem, start it and let go of it;
// steps run one after another, each through one SequenceCommand: instant commands finish inside
// the call that begins them, a waiting command keeps the runner alive across frames, and then the
// runner hands itself to its owner, which updates it every frame until the sequence ends.
//
// Reference counted: a runner lives while a script or its owner's live list holds it; the last
// release returns its block to the system's runner pool. Its commands come from a small pool of
// its own. Main thread only.
#include <cstdint>

#include "game/services/SequenceCommand.h"
#include "platform/core/RefCountedObject.h"
#include "platform/memory/BlockAllocator.h"

class Allocator;
class CommandSequenceRunner;
class DataTable;

// Who keeps a runner that still runs after its start.
class SequenceRunnerOwner {
public:
    virtual void AddRunner(CommandSequenceRunner* runner) = 0;
    virtual void OnRunnerFinished(CommandSequenceRunner* runner) { (void)runner; }

protected:
    ~SequenceRunnerOwner() = default;
};

class CommandSequenceRunner final : public RefCountedObject, private SequenceRunnerContext {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr int32_t kStepTableId = 245;
    static constexpr int32_t kCommandTypeTableId = 263;

    // Made in `storage` (a block of `pool`, where its last release returns it).
    CommandSequenceRunner(SequenceRunnerOwner* owner, Allocator* pool);

    // Runs the sequence from its first step until a command keeps running; then hands itself
    // to its owner unless the sequence ended. Sequence id 0, or a sequence without rows, does
    // nothing and is not kept.
    void Start(int32_t sequenceId, const SequenceContext& context);
    // One frame: continues the running command and runs the steps after it; false once the
    // sequence has ended.
    bool Update(float seconds);
    // Drops the running command and forgets the sequence without running its other steps.
    void Reset();

    int32_t GetSequenceId() const { return m_sequenceId; }
    bool HasCommand() const { return m_command != nullptr; }
    const SequenceContext& GetSequenceContext() const { return m_context; }

protected:
    void Destroy() override;

private:
    ~CommandSequenceRunner() override;

    // SequenceRunnerContext
    uint32_t GetDefaultTarget() const override { return m_context.defaultTarget; }
    uint8_t GetFilterA() const override { return m_context.filterA; }
    int32_t GetScriptKind() const override { return m_context.scriptKind; }
    int32_t GetScriptId() const override { return m_context.scriptId; }

    // Runs steps from the cursor until a command keeps running or the steps end.
    void RunSteps();
    bool IsStepPassedOver(int32_t type) const;
    void DropCommand();

    SequenceRunnerOwner* m_owner;
    Allocator* m_pool;
    SequenceContext m_context;
    int32_t m_sequenceId = 0;
    uint32_t m_cursor = 0;     // the next step's position among the sequence's rows
    uint32_t m_stepCount = 0;  // 0: no sequence
    SequenceCommand* m_command = nullptr;
    bool m_inStep = false;        // a command's own call is on the stack
    bool m_resetPending = false;  // reset while it was: the command goes when the call returns
    alignas(16) uint8_t m_commandMemory[2 * 64];
    BlockAllocator m_commands;
};

// Reads the step at `position` of the sequence's rows of table 245 into `out`; false when the
// sequence has no such row. A parameter list that runs past the table's records is cut.
bool ReadSequenceStep(const DataTable& table, int32_t sequenceId, uint32_t position, SequenceStep* out);
