#include "gpu/ResourceUpdateDispatcher.h"

bool ResourceUpdateDispatcher::Initialize(bool parallel)
{
    m_parallel = parallel;
    return true;
}

void ResourceUpdateDispatcher::RunFrameBegin()
{
    ++m_frameBeginRuns;
}

void ResourceUpdateDispatcher::RunFlush()
{
    ++m_flushRuns;
}
