#include "entity/core/ManagerFrameSteps.h"

#include "game/jobs/GameJobSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

void UnregisterStepsOf(const void* owner, std::initializer_list<FrameStep> steps)
{
    for (FrameStep step : steps) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == owner) {
            UnregisterFrameStep(step);
        }
    }
}

bool StartOnGamePool(EventJob& job)
{
    JobWorkerPool* pool = g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr;
    if (pool == nullptr || pool->GetWorkerCount() == 0) {
        job.Run();
        return false;
    }
    job.Rearm();
    if (!pool->PushToWorker(0, &job)) {
        job.Run();
        return false;
    }
    return true;
}
