#pragma once
// ReadbackRecord: a GPU copy into CPU-readable memory that a command context recorded for a
// screenshot or read-back request: the read-back buffer, where each subresource lies in it, and
// the frame fence value after which the GPU has written it. The render worker polls it; once
// ready, the background file job reads the data (every subresource packed one after another,
// rows padded to 256 bytes: the layout the captures read) and releases the buffer. The worker
// and the job never touch it at once.
#include "host/gpu/GpuTypes.h"
#include "platform/image/CpuImage.h"

#include <cstdint>
#include <vector>

namespace host::gpu {
class Fence;
class Resource;
}  // namespace host::gpu

class ReadbackRecord {
public:
    // 0 no buffer, 2 copy pending on the GPU, 3 data written.
    enum State : uint32_t { kEmpty = 0, kPending = 2, kReady = 3 };

    ReadbackRecord() = default;
    ~ReadbackRecord() { Release(); }
    ReadbackRecord(const ReadbackRecord&) = delete;
    ReadbackRecord& operator=(const ReadbackRecord&) = delete;

    // Takes the buffer (one reference), the place of each subresource in it and their row
    // counts, and the fence value awaited; the record becomes pending.
    void Prepare(host::gpu::Resource* buffer, host::gpu::Fence* fence, uint64_t fenceValue,
                 std::vector<host::gpu::PlacedSubresourceFootprint> footprints, std::vector<uint32_t> rows);
    // False without a buffer; a pending record is ready once the fence reached its value; true
    // once ready.
    bool IsReady();
    // The data of a ready record, packed (see above); `scratch` holds it when the buffer's
    // placement is not already packed. Empty when not ready or the buffer cannot be mapped.
    CpuImageReadback Read(std::vector<uint8_t>& scratch);
    // Releases the buffer; the record is empty again.
    void Release();

    State GetState() const { return m_state; }
    host::gpu::Resource* Buffer() const { return m_buffer; }
    const std::vector<host::gpu::PlacedSubresourceFootprint>& Footprints() const { return m_footprints; }

private:
    host::gpu::Resource* m_buffer = nullptr;
    host::gpu::Fence* m_fence = nullptr;
    uint64_t m_fenceValue = 0;
    State m_state = kEmpty;
    bool m_mapped = false;
    std::vector<host::gpu::PlacedSubresourceFootprint> m_footprints;
    std::vector<uint32_t> m_rows;
};
