#include "platform/app/SystemReport.h"

#include "gpu/GpuDevice.h"
#include "gpu/UploadBufferManager.h"
#include "host/gpu/Fence.h"
#include "platform/core/ReportText.h"

void SystemReport::WriteDeviceSection(ReportText& report)
{
    const GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    report.AppendFormat("Device");
    report.AppendFormat("m_FenceValue[] = {%llu, %llu}", static_cast<unsigned long long>(device->GetParityFenceValue(0)),
                        static_cast<unsigned long long>(device->GetParityFenceValue(1)));
    const host::gpu::Fence* fence = device->GetFrameFence();
    report.AppendFormat("m_pFence = %llu",
                        static_cast<unsigned long long>(fence != nullptr ? fence->GetCompletedValue() : 0));
    if (const UploadBufferManager* uploads = device->GetUploadBufferManager())
        uploads->DumpState(report);
}
