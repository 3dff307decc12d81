#include "game/services/CommandSequenceFactory.h"

#include <cstring>

#include "game/services/SequenceCommand.h"
#include "platform/core/Result.h"
#include "platform/memory/Allocator.h"

namespace {

// Type 1: waits P1 seconds (the parameter word holds a float).
class SequenceWaitCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        std::memcpy(&m_remaining, &step.parameters[0], sizeof(m_remaining));
        return true;
    }
    bool Update(float seconds) override
    {
        m_remaining -= seconds;
        return m_remaining > 0.0f;
    }

private:
    float m_remaining = 0.0f;
};

CommandSequenceFactory::Construct g_sequenceConstructs[CommandSequenceFactory::kMaxType + 1] = {};

void RegisterBuiltInSequenceCommands()
{
    CommandSequenceFactory::Register<SequenceWaitCommand>(1);
}

bool InitialSequenceRegistrations()
{
    RegisterBuiltInSequenceCommands();
    return true;
}

const bool g_sequenceBuiltInsRegistered = InitialSequenceRegistrations();

}  // namespace

SequenceCommand* CommandSequenceFactory::Create(Allocator* pool, int32_t type)
{
    (void)g_sequenceBuiltInsRegistered;
    if (type < 0 || type > kMaxType || g_sequenceConstructs[type] == nullptr) {
        return nullptr;
    }
    void* storage = pool != nullptr ? pool->Allocate(kCommandBlockSize, 8, nullptr) : nullptr;
    if (storage == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    return g_sequenceConstructs[type](storage);
}

void CommandSequenceFactory::Destroy(Allocator* pool, SequenceCommand* command)
{
    if (command == nullptr) {
        return;
    }
    command->~SequenceCommand();
    pool->Free(command, kCommandBlockSize);
}

void CommandSequenceFactory::RegisterConstruct(int32_t type, Construct construct)
{
    if (type >= 0 && type <= kMaxType) {
        g_sequenceConstructs[type] = construct;
    }
}

void CommandSequenceFactory::ResetRegistrations()
{
    for (Construct& construct : g_sequenceConstructs) {
        construct = nullptr;
    }
    RegisterBuiltInSequenceCommands();
}
