#include "game/services/CommandSequenceSystem.h"

#include <algorithm>
#include <new>

#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/services/SequenceMemory.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"

CommandSequenceSystem* g_commandSequenceSystem = nullptr;

namespace {

// Runner blocks are whole multiples of 16 bytes.
constexpr uint64_t kRunnerBlockSize = (sizeof(CommandSequenceRunner) + 15) / 16 * 16;

}  // namespace

CommandSequenceSystem::~CommandSequenceSystem()
{
    Shutdown();
    // The pool's allocator gives up its creator reference before it is destroyed.
    m_runners.Terminate();
    const FrameDelegate* bound = FindFrameStep(FrameStep::kCommandSequenceSystemStep);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kCommandSequenceSystemStep);
    }
    g_commandSequenceSystem = nullptr;
}

bool CommandSequenceSystem::Initialize()
{
    return InitializeWith(GetSequencePageSource());
}

bool CommandSequenceSystem::InitializeWith(Allocator* pageSource)
{
    if (!m_poolReady) {
        // The pool needs no lock of its own: only the main thread uses it.
        if (m_runners.Initialize(pageSource, kLockNone, nullptr, GetSequenceBackingAllocator()) < 0) {
            return false;
        }
        m_poolReady = true;
        if (m_runners.Configure(kRunnerBlocks * kRunnerBlockSize, kRunnerBlockSize, nullptr, 0) < 0) {
            TerminatePool();
            return false;
        }
    }
    FrameDelegate delegate;
    delegate.BindMember<CommandSequenceSystem, &CommandSequenceSystem::Update>(this);
    return RegisterFrameStep(FrameStep::kCommandSequenceSystemStep, delegate);
}

void CommandSequenceSystem::Shutdown()
{
    ReleaseLiveRunners();
    TerminatePool();
}

void CommandSequenceSystem::TerminatePool()
{
    if (!m_poolReady) {
        return;
    }
    // A terminated allocator cannot be set up again: a fresh one takes its place.
    m_runners.Terminate();
    m_runners.~BlockAllocator();
    ::new (&m_runners) BlockAllocator();
    m_poolReady = false;
}

CommandSequenceRunner* CommandSequenceSystem::CreateRunner()
{
    void* block = m_poolReady ? m_runners.Allocate(kRunnerBlockSize, 8, nullptr) : nullptr;
    if (block == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    return ::new (block) CommandSequenceRunner(this, &m_runners);
}

void CommandSequenceSystem::AddRunner(CommandSequenceRunner* runner)
{
    // A live runner started again stays listed once.
    if (std::find(m_live.begin(), m_live.end(), runner) != m_live.end()) {
        return;
    }
    runner->AddRef();
    m_live.push_back(runner);
}

void CommandSequenceSystem::Update(DeltaTimer& timer)
{
    UpdateBySeconds(static_cast<float>(timer.DeltaSeconds()));
}

void CommandSequenceSystem::UpdateBySeconds(float seconds)
{
    // Runners added while the list is walked are updated in the same walk; a reset during a
    // runner's update empties the list under the walk.
    for (size_t i = 0; i < m_live.size();) {
        CommandSequenceRunner* runner = m_live[i];
        runner->AddRef();
        const bool running = runner->Update(seconds);
        if (i < m_live.size() && m_live[i] == runner) {
            if (running) {
                ++i;
            } else {
                m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(i));
                runner->Release();
            }
        }
        runner->Release();
    }
}

void CommandSequenceSystem::ResetAll()
{
    for (CommandSequenceRunner* runner : m_live) {
        runner->Reset();
    }
    ReleaseLiveRunners();
}

void CommandSequenceSystem::OnGameEvent(uint32_t eventId)
{
    if (eventId == kEventAreaChanged) {
        ResetAll();
    }
}

void CommandSequenceSystem::ReleaseLiveRunners()
{
    std::vector<CommandSequenceRunner*> live;
    live.swap(m_live);
    for (CommandSequenceRunner* runner : live) {
        runner->Release();
    }
}
