#include "render/commands/UiDrawRecorder.h"

#include <cstring>

void UiDrawState::Copy(UiDrawState& destination, const UiDrawState& source)
{
    destination = source;
    destination.pipelineWord &= 0x7FFFFFFFu;
    destination.samplerWord &= 0x7FFFFFFFu;
    destination.depthBlendWord &= ~(0x1FFFull | (1ull << 32));
}

void UiDrawArea::ResetFrame()
{
    recordCharged.store(0, std::memory_order_relaxed);
    recordFront.store(0, std::memory_order_relaxed);
    recordBack.store(0, std::memory_order_relaxed);
    vertexUsed.store(vertices != nullptr ? 0 : vertexBytes, std::memory_order_release);
}

namespace {

// Charges `bytes` to `counter` within `capacity`; the start of the charge, or -1 when it does
// not fit (the charge is undone).
int64_t ChargeUiArea(std::atomic<uint32_t>& counter, uint64_t bytes, uint32_t capacity)
{
    if (bytes > capacity)
        return -1;
    const uint32_t start = counter.fetch_add(static_cast<uint32_t>(bytes), std::memory_order_acq_rel);
    if (uint64_t{start} + bytes > capacity) {
        counter.fetch_sub(static_cast<uint32_t>(bytes), std::memory_order_acq_rel);
        return -1;
    }
    return start;
}

}  // namespace

uint8_t* UiDrawArea::TakeRecordChunk()
{
    if (records == nullptr || ChargeUiArea(recordCharged, kRecordChunkBytes, recordBytes) < 0)
        return nullptr;
    return records + recordFront.fetch_add(kRecordChunkBytes, std::memory_order_acq_rel);
}

uint8_t* UiDrawArea::TakeKeyBlock()
{
    if (records == nullptr || ChargeUiArea(recordCharged, kKeyBlockCharge, recordBytes) < 0)
        return nullptr;
    const uint32_t back = recordBack.fetch_add(kKeyBlockBytes, std::memory_order_acq_rel);
    return records + recordBytes - back - kKeyBlockBytes;
}

uint8_t* UiDrawArea::TakeVertices(uint64_t bytes)
{
    const int64_t start = ChargeUiArea(vertexUsed, bytes, vertexBytes);
    return start >= 0 && vertices != nullptr ? vertices + start : nullptr;
}

void UiDrawRecorder::ResetFrame()
{
    m_recordChunk = nullptr;
    m_recordUsed = UiDrawArea::kRecordChunkBytes;
    m_vertexChunk = nullptr;
    m_vertexUsed = UiDrawArea::kVertexChunkVertices;
    m_firstBlock = nullptr;
    m_writeSlot = nullptr;
    m_entriesLeft = 1;
    m_blockCount = 0;
    m_entryCount = 0;
}

void* UiDrawRecorder::AddDraw(uint32_t kind, uint32_t vertexCount, uint64_t key, const UiDrawState& state)
{
    if (m_recordUsed + sizeof(UiDrawRecord) > UiDrawArea::kRecordChunkBytes) {
        uint8_t* chunk = m_area.TakeRecordChunk();
        if (chunk == nullptr)
            return nullptr;
        m_recordChunk = chunk;
        m_recordUsed = 0;
    }
    auto* record = reinterpret_cast<UiDrawRecord*>(m_recordChunk + m_recordUsed);
    m_recordUsed += sizeof(UiDrawRecord);
    record->kind = kind;
    record->unused = 0;
    if (vertexCount == 0)
        return nullptr;

    // The vertex bytes are counted in 64 bits: a large count times the stride must not wrap
    // into a small request.
    const uint32_t stride = m_area.stride;
    uint8_t* vertices = nullptr;
    if (vertexCount < UiDrawArea::kLargeDrawVertices) {
        if (m_vertexChunk == nullptr || m_vertexUsed + vertexCount > UiDrawArea::kVertexChunkVertices) {
            uint8_t* chunk = m_area.TakeVertices(uint64_t{UiDrawArea::kVertexChunkVertices} * stride);
            if (chunk == nullptr)
                return nullptr;
            m_vertexChunk = chunk;
            m_vertexUsed = 0;
        }
        vertices = m_vertexChunk + uint64_t{m_vertexUsed} * stride;
        m_vertexUsed += vertexCount;
    } else {
        vertices = m_area.TakeVertices(uint64_t{vertexCount} * stride);
        if (vertices == nullptr)
            return nullptr;
    }
    UiDrawState::Copy(record->state, state);
    record->vertexCount = vertexCount;
    record->firstVertex = stride != 0 ? static_cast<uint32_t>((vertices - m_area.vertices) / stride) : 0;

    if (--m_entriesLeft == 0) {
        auto* block = reinterpret_cast<Entry*>(m_area.TakeKeyBlock());
        if (block == nullptr) {
            // Unlisted: the draw is lost, but its vertices are still the caller's to write.
            m_entriesLeft = 1;
            return vertices;
        }
        if (m_writeSlot != nullptr)
            *m_writeSlot = Entry{reinterpret_cast<uintptr_t>(block), nullptr};
        else
            m_firstBlock = block;
        m_writeSlot = block;
        ++m_blockCount;
        m_entriesLeft = kBlockSlots - 1;
    }
    *m_writeSlot++ = Entry{key, record};
    ++m_entryCount;
    return vertices;
}
