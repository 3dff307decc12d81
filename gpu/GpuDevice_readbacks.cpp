// The device's screenshot and read-back requests and their middle-of-frame step.
#include "gpu/GpuDevice.h"

#include "gpu/GpuWorkerHolder.h"
#include "gpu/commands/GpuCommandList.h"
#include "host/sync/CriticalSection.h"

JobWorkerPool* GpuDevice::GetBackgroundJobPool() const
{
    if (JobWorkerPool* pool = m_readbackRequests.BackgroundPool())
        return pool;
    GpuWorkerHolder* holder = GpuWorkerHolder::Get();
    return holder != nullptr ? holder->Pool() : nullptr;
}

bool GpuDevice::RequestScreenshot(const ImageEncoderSettings& settings, const char* path, ReadbackCallback callback)
{
    host::CriticalSectionScope scope(m_criticalSection);
    return m_readbackRequests.RequestScreenshot(settings, path, callback);
}

bool GpuDevice::RequestReadback(GpuResource* resource, const ImageEncoderSettings& settings, const char* path,
                                ReadbackCallback callback)
{
    host::CriticalSectionScope scope(m_criticalSection);
    return m_readbackRequests.RequestReadback(resource, settings, path, callback);
}

void GpuDevice::QueueReadbackPackets()
{
    host::CriticalSectionScope scope(m_criticalSection);
    m_readbackRequests.QueuePackets(m_recorders.empty() ? nullptr : m_recorders.back().get(), m_mainWindow);
}

ImageEncoderSettings GpuDevice::GetScreenshotSettings()
{
    host::CriticalSectionScope scope(m_criticalSection);
    return m_readbackRequests.ScreenshotSettings();
}

void GpuDevice::SetScreenshotSettings(const ImageEncoderSettings& settings)
{
    host::CriticalSectionScope scope(m_criticalSection);
    m_readbackRequests.ScreenshotSettings() = settings;
}
