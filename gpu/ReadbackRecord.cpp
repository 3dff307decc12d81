#include "gpu/ReadbackRecord.h"

#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"

#include <cstring>
#include <utility>

void ReadbackRecord::Prepare(host::gpu::Resource* buffer, host::gpu::Fence* fence, uint64_t fenceValue,
                             std::vector<host::gpu::PlacedSubresourceFootprint> footprints, std::vector<uint32_t> rows)
{
    Release();
    m_buffer = buffer;
    m_fence = fence;
    m_fenceValue = fenceValue;
    m_footprints = std::move(footprints);
    m_rows = std::move(rows);
    m_state = buffer != nullptr ? kPending : kEmpty;
}

bool ReadbackRecord::IsReady()
{
    if (m_buffer == nullptr)
        return false;
    if (m_state == kPending && (m_fence == nullptr || m_fence->GetCompletedValue() >= m_fenceValue))
        m_state = kReady;
    return m_state == kReady;
}

CpuImageReadback ReadbackRecord::Read(std::vector<uint8_t>& scratch)
{
    CpuImageReadback readback;
    if (!IsReady())
        return readback;
    void* mapped = nullptr;
    if (host::gpu::Failed(m_buffer->Map(0, nullptr, &mapped)) || mapped == nullptr)
        return readback;
    m_mapped = true;
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    const uint64_t total = m_buffer->GetDesc().width;
    // A buffer read back whole has no footprints: its bytes are the data.
    if (m_footprints.empty()) {
        readback.data = bytes;
        readback.size = total;
        return readback;
    }
    // Subresources are placed at 512-byte boundaries; the captures read them packed.
    uint64_t packedSize = 0;
    bool packed = m_footprints[0].offset == 0;
    for (size_t i = 0; i < m_footprints.size(); ++i) {
        const host::gpu::SubresourceFootprint& footprint = m_footprints[i].footprint;
        const uint64_t size = uint64_t{footprint.rowPitch} * m_rows[i] * footprint.depth;
        if (m_footprints[i].offset + size > total)
            return CpuImageReadback{};
        packed = packed && m_footprints[i].offset == packedSize;
        packedSize += size;
    }
    if (packed) {
        readback.data = bytes;
        readback.size = packedSize;
        return readback;
    }
    scratch.resize(packedSize);
    uint64_t at = 0;
    for (size_t i = 0; i < m_footprints.size(); ++i) {
        const host::gpu::SubresourceFootprint& footprint = m_footprints[i].footprint;
        const uint64_t size = uint64_t{footprint.rowPitch} * m_rows[i] * footprint.depth;
        std::memcpy(scratch.data() + at, bytes + m_footprints[i].offset, size);
        at += size;
    }
    readback.data = scratch.data();
    readback.size = packedSize;
    return readback;
}

void ReadbackRecord::Release()
{
    if (m_buffer != nullptr) {
        if (m_mapped) {
            const host::gpu::Range nothingWritten{0, 0};
            m_buffer->Unmap(0, &nothingWritten);
        }
        m_buffer->Release();
    }
    m_buffer = nullptr;
    m_mapped = false;
    m_state = kEmpty;
    m_footprints.clear();
    m_rows.clear();
}
