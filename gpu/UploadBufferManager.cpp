#include "gpu/UploadBufferManager.h"

#include "platform/core/ReportText.h"

#include <cinttypes>

bool UploadBufferManager::Initialize()
{
    m_initialized = true;
    return true;
}

void UploadBufferManager::SubmitBeginFrame()
{
    m_inFrame = true;
}

void UploadBufferManager::SubmitEndFrame()
{
    if (m_inFrame)
        ++m_submittedFrames;
    m_inFrame = false;
}

void UploadBufferManager::DumpState(ReportText& report) const
{
    report.AppendFormat("UploadBufferManager frames = %" PRIu64, m_submittedFrames);
}
