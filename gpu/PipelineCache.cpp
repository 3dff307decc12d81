#include "gpu/PipelineCache.h"

PipelineCache& PipelineCache::Instance()
{
    static PipelineCache cache;
    return cache;
}

bool PipelineCache::Initialize(uint8_t flag)
{
    m_flag = flag;
    m_initialized = true;
    return true;
}

void PipelineCache::Shutdown()
{
    m_initialized = false;
    m_flag = 0;
}
