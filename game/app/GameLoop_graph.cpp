// The frame phase graph: nodes and jobs of the frame schedule.
#include "game/jobs/JobTable.h"
#include "game/jobs/JoinJob.h"
#include "game/jobs/ParallelJob.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/app/GameLoop.h"
#include "game/app/GameFrameSteps.h"

namespace {

void StampFrameStartStep(DeltaTimer&)
{
    if (g_gameFrameClock != nullptr) {
        g_gameFrameClock->StampFrameStart();
    }
}

void StampStepStartStep(DeltaTimer&)
{
    if (g_gameFrameClock != nullptr) {
        g_gameFrameClock->StampStepStart();
    }
}

// The only wait for the render-side job: the run its hook submitted is over, and the job is
// rearmed for the next render frame.
void WaitRendererFrameJobStep(DeltaTimer&)
{
    if (g_jobTable == nullptr) {
        return;
    }
    if (ParallelJob* job = g_jobTable->GetJob(GameLoop::kRendererFrameJob)) {
        job->Wait();
        job->Rearm();
    }
}

// Steps the game loop carries out itself.
bool BuiltInFrameStep(FrameStep step, GameLoop& loop, FrameDelegate& out)
{
    switch (step) {
    case FrameStep::kStampFrameStart: out.BindPlain(&StampFrameStartStep); return true;
    case FrameStep::kStampStepStart: out.BindPlain(&StampStepStartStep); return true;
    case FrameStep::kWaitRendererFrameJob: out.BindPlain(&WaitRendererFrameJobStep); return true;
    default: return BindGameFrameStep(step, loop, out);
    }
}

FrameDelegate BindingOf(const ScheduleEntry& entry, GameLoop& loop)
{
    if (const FrameDelegate* registered = FindFrameStep(entry.step)) {
        return *registered;
    }
    FrameDelegate delegate;
    if (BuiltInFrameStep(entry.step, loop, delegate)) {
        return delegate;
    }
    return StandInFrameStep(entry.form);
}

void ApplyMasks(PhaseNode& node, const ScheduleEntry& entry)
{
    node.AddChannelMask(entry.channelMask).AddHoldMask(entry.holdMask);
    if (entry.runsWhileHeld) {
        node.SetRunsWhileHeld();
    }
}

}  // namespace

PhaseNode* GameLoop::AddPhaseNode(uint32_t phase) { return m_phases.AddNode(phase); }

ParallelJob* GameLoop::AddSubmitJob(JobTable& table, uint32_t phase, uint32_t jobIndex, uint32_t channelMask,
                                    uint32_t holdMask)
{
    ParallelJob* job = table.CreateParallelJob(jobIndex);
    if (job == nullptr) {
        return nullptr;
    }
    PhaseNode* node = AddPhaseNode(phase);
    if (node == nullptr) {
        return nullptr;
    }
    node->AddChannelMask(channelMask).AddHoldMask(holdMask);
    node->Delegate().BindObjectFunction(job, &ParallelJob::SubmitFrameOf);
    return job;
}

ParallelJob* GameLoop::AddSubmitJoinJob(JobTable& table, uint32_t submitPhase, uint32_t joinPhase, uint32_t jobIndex,
                                        uint32_t joinIndex, uint32_t channelMask, uint32_t holdMask)
{
    ParallelJob* job = AddSubmitJob(table, submitPhase, jobIndex, channelMask, holdMask);
    if (job == nullptr) {
        return nullptr;
    }
    JoinJob* join = table.CreateJoinJob(joinIndex);
    if (join == nullptr) {
        return nullptr;
    }
    job->RunAfter(join);
    PhaseNode* node = AddPhaseNode(joinPhase);
    if (node == nullptr) {
        return nullptr;
    }
    node->Delegate().BindObjectFunction(join, &JoinJob::RunFrameOf);
    return job;
}

bool GameLoop::BuildFramePhaseGraph()
{
    JobTable* table = g_jobTable;
    if (table == nullptr) {
        return false;
    }
    const ScheduleEntry* entries = frame_schedule::Entries();
    const size_t count = frame_schedule::EntryCount();

    // Jobs and nodes, in schedule order so that the nodes of a phase keep their run order.
    for (size_t i = 0; i < count; ++i) {
        const ScheduleEntry& entry = entries[i];
        switch (entry.kind) {
        case ScheduleNodeKind::kCall: {
            PhaseNode* node = AddPhaseNode(entry.phase);
            if (node == nullptr) {
                return false;
            }
            ApplyMasks(*node, entry);
            node->Delegate() = BindingOf(entry, *this);
            break;
        }
        case ScheduleNodeKind::kSubmit:
        case ScheduleNodeKind::kHookedJob: {
            ParallelJob* job = table->CreateParallelJob(static_cast<uint32_t>(entry.job));
            if (job == nullptr || !job->BindBody(BindingOf(entry, *this))) {
                return false;
            }
            if (entry.kind == ScheduleNodeKind::kSubmit) {
                PhaseNode* node = AddPhaseNode(entry.phase);
                if (node == nullptr) {
                    return false;
                }
                ApplyMasks(*node, entry);
                node->Delegate().BindObjectFunction(job, &ParallelJob::SubmitFrameOf);
            }
            break;
        }
        case ScheduleNodeKind::kJoin: {
            JoinJob* join = table->CreateJoinJob(static_cast<uint32_t>(entry.job));
            PhaseNode* node = join != nullptr ? AddPhaseNode(entry.phase) : nullptr;
            if (node == nullptr) {
                return false;
            }
            ApplyMasks(*node, entry);
            node->Delegate().BindObjectFunction(join, &JoinJob::RunFrameOf);
            break;
        }
        }
    }

    // Links: a Submit entry's job runs after the listed jobs; a Join entry's JoinJob waits for them.
    for (size_t i = 0; i < count; ++i) {
        const ScheduleEntry& entry = entries[i];
        if (entry.kind != ScheduleNodeKind::kSubmit && entry.kind != ScheduleNodeKind::kJoin) {
            continue;
        }
        Job* waiter = entry.kind == ScheduleNodeKind::kSubmit
                          ? static_cast<Job*>(table->GetJob(static_cast<uint32_t>(entry.job)))
                          : static_cast<Job*>(table->GetJoinJob(static_cast<uint32_t>(entry.job)));
        for (int l = 0; l < entry.linkCount; ++l) {
            ParallelJob* before = table->GetJob(static_cast<uint32_t>(entry.links[l]));
            if (waiter == nullptr || before == nullptr || !before->RunAfter(waiter)) {
                return false;
            }
        }
    }
    return true;
}

void GameLoop::SubmitRendererFrameJob()
{
    if (g_jobTable == nullptr) {
        return;
    }
    if (ParallelJob* job = g_jobTable->GetJob(kRendererFrameJob)) {
        DeltaTimer timer;
        timer.Start();
        job->SubmitFrame(timer);
    }
}

void GameLoop::SettleRendererFrameJob()
{
    if (g_jobTable == nullptr) {
        return;
    }
    if (ParallelJob* job = g_jobTable->GetJob(kRendererFrameJob)) {
        job->Skip();  // does nothing unless the job sits rearmed and unsubmitted
    }
}
