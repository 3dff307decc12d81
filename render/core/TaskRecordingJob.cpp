#include "render/core/TaskRecordingJob.h"

#include "vfx/runtime/GpuParticlePool.h"

void TaskRecordingJob::Run()
{
    if (m_pool != nullptr)
        m_pool->RecordTask(m_index, m_count);
    Complete();
}
