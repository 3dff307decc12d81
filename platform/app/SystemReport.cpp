#include "platform/app/SystemReport.h"

#include "gpu/GpuDevice.h"
#include "gpu/UploadBufferManager.h"
#include "host/crash/CrashSignals.h"
#include "host/gpu/Fence.h"
#include "platform/core/ReportText.h"

void SystemReport::WriteDeviceSection(ReportText& report)
{
    const GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    char buffer[96];
    host::SignalSafeText line(buffer, sizeof buffer);
    report.AppendLine("Device", 6);
    line.Text("m_FenceValue[] = {").Decimal(device->GetParityFenceValue(0)).Text(", ");
    line.Decimal(device->GetParityFenceValue(1)).Text("}");
    report.AppendLine(line.Data(), static_cast<uint32_t>(line.Size()));
    const host::gpu::Fence* fence = device->GetFrameFence();
    line.Clear();
    line.Text("m_pFence = ").Decimal(fence != nullptr ? fence->GetCompletedValue() : 0);
    report.AppendLine(line.Data(), static_cast<uint32_t>(line.Size()));
    if (const UploadBufferManager* uploads = device->GetUploadBufferManager())
        uploads->DumpState(report);
}
