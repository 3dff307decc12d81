// Worker 0's part of a frame: the copies that carry the frame's upload memory (ring and overflow
// blocks) to the GPU at the start of list 0, and the bindless table's per-frame update, whose
// descriptors go to the start of every shader-visible heap the frame used once all workers ended.
#include "gpu/NativeCommandContext.h"

#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/OverflowUploadBlocks.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Resource.h"

#include <cstring>

void NativeCommandContext::SetFrameObjects(BindlessDescriptorTable* bindless, UploadBufferManager* uploads)
{
    m_bindless = bindless;
    m_uploads = uploads;
}

void NativeCommandContext::CopyFrameUploads(const TranslationFrame& frame)
{
    host::gpu::CommandList* list = m_previousList;
    if (list == nullptr || list->IsClosed())
        return;
    GpuBufferPair* ring = frame.ringBuffers;
    const uint32_t used = m_uploadSize != 0 ? (frame.uploadEnd + m_uploadSize - frame.uploadStart) % m_uploadSize : 0;
    if (ring != nullptr && ring->Exists() && used != 0 && frame.uploadStart < m_uploadSize) {
        // The ring's used range, in one piece or two when it wraps past the ring's end.
        const uint32_t first = std::min(used, m_uploadSize - frame.uploadStart);
        const uint32_t pieces[2][2] = {{frame.uploadStart, first}, {0, used - first}};
        void* mapped = nullptr;
        const host::gpu::HResult result = ring->UploadBuffer()->Map(0, nullptr, &mapped);
        if (host::gpu::Failed(result) || mapped == nullptr) {
            m_report(result);
        } else {
            for (const auto& [offset, bytes] : pieces)
                if (bytes != 0)
                    std::memcpy(static_cast<uint8_t*>(mapped) + offset, m_uploadMemory + offset, bytes);
            ring->UploadBuffer()->Unmap(0, nullptr);
            for (const auto& [offset, bytes] : pieces)
                if (bytes != 0)
                    list->CopyBufferRegion(ring->DefaultBuffer(), offset, ring->UploadBuffer(), offset, bytes);
        }
    }
    GpuBufferPair* overflow = frame.overflowBuffers;
    const uint32_t blocks = frame.overflowBlocks != nullptr ? frame.overflowBlockCount : 0;
    if (overflow == nullptr || !overflow->Exists() || blocks == 0)
        return;
    const uint64_t total = uint64_t{blocks} * OverflowUploadBlocks::kBlockSize;
    if (overflow->Size() < total)
        return;
    void* mapped = nullptr;
    const host::gpu::HResult result = overflow->UploadBuffer()->Map(0, nullptr, &mapped);
    if (host::gpu::Failed(result) || mapped == nullptr) {
        m_report(result);
        return;
    }
    for (uint32_t i = 0; i < blocks; ++i)
        if (frame.overflowBlocks[i] != nullptr)
            std::memcpy(static_cast<uint8_t*>(mapped) + uint64_t{i} * OverflowUploadBlocks::kBlockSize,
                        frame.overflowBlocks[i], OverflowUploadBlocks::kBlockSize);
    overflow->UploadBuffer()->Unmap(0, nullptr);
    list->CopyBufferRegion(overflow->DefaultBuffer(), 0, overflow->UploadBuffer(), 0, total);
}

void NativeCommandContext::BeginBindlessUpdate()
{
    if (m_bindless == nullptr || !m_bindless->IsInitialized())
        return;
    m_bindless->BeginSlotTableUpload(m_uploads);
    m_bindless->Update();
    m_bindlessUpdating = true;
}

void NativeCommandContext::FinishBindlessUpdate()
{
    if (!m_bindlessUpdating)
        return;
    m_bindlessUpdating = false;
    m_bindless->WaitForUpdate();
    if (m_descriptors != nullptr)
        m_descriptors->CopyBindlessTable(m_bindless->HeapStart(), BindlessDescriptorTable::kSlotCount);
}
