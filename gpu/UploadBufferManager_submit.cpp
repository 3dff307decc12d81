// The frame's submission of the recorded upload lists, their fences, and page retirement.
#include "gpu/UploadBufferManager.h"

#include "host/crash/CrashSignals.h"

#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Fence.h"
#include "platform/core/ReportText.h"

#include <cinttypes>
#include <cstring>

void UploadBufferManager::CloseLists(uint32_t parity)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        for (uint32_t batch = 0; batch < kBarrierBatches; ++batch)
            FlushBarriers(parity, slot, batch);
        for (uint32_t kind = 0; kind < kListKinds; ++kind)
            Report(m_lists[parity][slot][kind]->Close());
    }
}

void UploadBufferManager::ResetLists(uint64_t frame)
{
    // The allocators of this frame were last used three frames ago, which the GPU has finished.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        for (uint32_t kind = 0; kind < kListKinds; ++kind) {
            host::gpu::CommandAllocator* allocator = m_allocators[frame % 3][slot][kind];
            Report(allocator->Reset());
            Report(m_lists[m_recordingParity][slot][kind]->Reset(allocator, nullptr));
        }
}

void UploadBufferManager::SubmitBeginFrame()
{
    if (!m_initialized)
        return;
    for (auto& lock : m_slotLocks)
        lock.lock();
    const uint64_t n = m_frameCount;
    m_executingParity = m_recordingParity;
    m_recordingParity ^= 1;
    m_slotCounter.store(0, std::memory_order_relaxed);
    CloseLists(m_executingParity);

    host::gpu::CommandQueue* copy = m_context.copyQueue;
    host::gpu::CommandQueue* direct = m_context.directQueue;
    if (n > 3)
        Report(copy->Wait(m_fences[5], n - 1));
    ExecuteStagingLists();
    Report(copy->Signal(m_discardFrameFence, n));
    if (m_frameStartUploaded != 0) {
        Report(direct->Wait(m_uploadVirtualResourceFence, n));
        m_frameStartUploaded = 0;
    }
    // Discards and barriers before the copies, for the slots that recorded any.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        host::gpu::CommandList* list = m_lists[m_executingParity][slot][1];
        if (list->RecordedCommandCount() != 0)
            direct->ExecuteCommandLists(1, &list);
    }
    Report(direct->Signal(m_fences[1], n));
    // The device's own lists follow and may read what the staging copies wrote.
    Report(direct->Wait(m_discardFrameFence, n));
}

void UploadBufferManager::SubmitEndFrame()
{
    if (!m_initialized)
        return;
    const uint64_t n = m_frameCount;
    host::gpu::CommandQueue* copy = m_context.copyQueue;
    host::gpu::CommandQueue* direct = m_context.directQueue;
    host::gpu::CommandList* const(*lists)[kListKinds] = m_lists[m_executingParity];

    Report(copy->Wait(m_fences[1], n));
    host::gpu::CommandList* copies[kSlotCount];
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        copies[slot] = lists[slot][0];
    copy->ExecuteCommandLists(kSlotCount, copies);
    Report(copy->Signal(m_fences[0], n));

    Report(direct->Wait(m_fences[0], n));
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (lists[slot][2]->RecordedCommandCount() != 0)
            direct->ExecuteCommandLists(1, &lists[slot][2]);
    Report(direct->Signal(m_fences[2], n));

    host::gpu::CommandList* readBacks[3 * kSlotCount];
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (lists[slot][4]->RecordedCommandCount() != 0)
            readBacks[count++] = lists[slot][4];
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        readBacks[count++] = lists[slot][3];
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_barrierCounts[slot][3] != 0)
            readBacks[count++] = lists[slot][5];
    direct->ExecuteCommandLists(count, readBacks);
    Report(direct->Signal(m_fences[5], n));

    m_frameCount = n + 1;
    // At most two frames of uploads ahead of the GPU. Frames before the first (3) signalled
    // nothing and need no wait: waiting for them would wait for this very frame.
    if (n >= 5)
        WaitForFence(m_fences[5], n - 2);
    ResetLists(m_frameCount);
    std::memset(m_barrierCounts, 0, sizeof(m_barrierCounts));
    for (auto& lock : m_slotLocks)
        lock.unlock();
    RetirePages();
}

void UploadBufferManager::DumpState(ReportText& report) const
{
    // Read without locks and formatted by hand: the crash handler calls this.
    char buffer[96];
    host::SignalSafeText line(buffer, sizeof buffer);
    const auto fenceLine = [&](const char* name, const host::gpu::Fence* fence) {
        line.Clear();
        line.Text(name).Text(" = ").Decimal(fence != nullptr ? fence->GetCompletedValue() : 0);
        report.AppendLine(line.Data(), static_cast<uint32_t>(line.Size()));
    };
    report.AppendLine("UploadBufferManager", 19);
    line.Text("m_FrameCount = ").Decimal(m_frameCount);
    report.AppendLine(line.Data(), static_cast<uint32_t>(line.Size()));
    static const char* const kFenceNames[kListKinds] = {"m_pFence[0]", "m_pFence[1]", "m_pFence[2]",
                                                         "m_pFence[3]", "m_pFence[4]", "m_pFence[5]"};
    for (uint32_t kind = 0; kind < kListKinds; ++kind)
        fenceLine(kFenceNames[kind], m_fences[kind]);
    fenceLine("m_pDiscardFrameFence", m_discardFrameFence);
    fenceLine("m_pUploadVirtualResourceFence", m_uploadVirtualResourceFence);
}
