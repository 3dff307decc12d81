#include "render/core/RenderJobPools.h"

namespace {
JobWorkerPool* g_generalPool = nullptr;
JobWorkerPool* g_backgroundPool = nullptr;
}  // namespace

void RenderJobPools::Set(JobWorkerPool* general, JobWorkerPool* background)
{
    g_generalPool = general;
    g_backgroundPool = background;
}

JobWorkerPool* RenderJobPools::General()
{
    return g_generalPool;
}

JobWorkerPool* RenderJobPools::Background()
{
    return g_backgroundPool;
}
