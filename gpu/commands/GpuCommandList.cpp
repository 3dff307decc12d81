#include "gpu/commands/GpuCommandList.h"

#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/UploadRing.h"

#include <cstring>

namespace {
thread_local GpuCommandList* t_recorder = nullptr;
constexpr uint32_t kInsertionRun = 7;

void InsertionSortEntries(PacketEntry* entries, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i) {
        const PacketEntry moving = entries[i];
        uint32_t j = i;
        // Only a strictly smaller key moves an entry forward: equal keys keep their order.
        for (; j > 0 && moving.key < entries[j - 1].key; --j)
            entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}

// Sorts source[0, count) into target; both hold the same entries on entry.
void MergeSortInto(PacketEntry* source, PacketEntry* target, uint32_t count)
{
    if (count <= kInsertionRun) {
        InsertionSortEntries(target, count);
        return;
    }
    const uint32_t half = count / 2;
    // Sort each half into the source, then merge them into the target.
    MergeSortInto(target, source, half);
    MergeSortInto(target + half, source + half, count - half);
    uint32_t left = 0;
    uint32_t right = half;
    for (uint32_t out = 0; out < count; ++out) {
        if (left < half && (right >= count || source[right].key >= source[left].key))
            target[out] = source[left++];
        else
            target[out] = source[right++];
    }
}
}  // namespace

void SortPacketEntries(PacketEntry* entries, PacketEntry* scratch, uint32_t count)
{
    MergeSortInto(scratch, entries, count);
}

GpuCommandList* GpuCommandList::OfCurrentThread()
{
    return t_recorder;
}

void GpuCommandList::BindToCurrentThread(GpuCommandList* recorder)
{
    t_recorder = recorder;
}

void GpuCommandList::Reset()
{
    m_block = nullptr;
    m_blockUsed = 0;
    m_firstNode = m_lastNode = nullptr;
    m_nodeCount = 0;
    m_freeSlots = 0;
    m_entryCount = 0;
    m_sortKey = 0;
    // The first upload request of the frame takes a fresh chunk.
    m_uploadChunk = nullptr;
    m_uploadOffset = kUploadChunkBytes;
    m_state.BeginFrame();
}

namespace {
// The offset inside `chunk` that aligns its address to `alignment`, computed on the address's
// low 32 bits (chunks lie far below 4 GiB of each other's alignment needs).
uint32_t AlignUploadOffset(const uint8_t* chunk, uint32_t offset, uint32_t alignment)
{
    const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chunk));
    return ((low + offset + alignment - 1) & ~(alignment - 1)) - low;
}
}  // namespace

void* GpuCommandList::AllocateUploadMemorySlow(uint64_t size8, uint32_t alignment)
{
    if (m_uploadRing == nullptr)
        return nullptr;
    if (size8 >= kUploadDirectBytes) {
        // Large requests leave the chunk's rest for the small ones.
        if (size8 + alignment > 0xFFFFFFFFu)
            return nullptr;
        uint8_t* taken = TakeUploadRing(*m_uploadRing, static_cast<uint32_t>(size8 + alignment));
        if (taken == nullptr)
            return nullptr;
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(taken) + alignment - 1) & ~uintptr_t{alignment - 1});
    }
    if (m_uploadChunk == nullptr || m_uploadOffset + size8 > kUploadChunkBytes) {
        uint8_t* chunk = TakeUploadRing(*m_uploadRing, kUploadChunkBytes);
        if (chunk == nullptr)
            return nullptr;
        m_uploadChunk = chunk;
        m_uploadOffset = AlignUploadOffset(chunk, 0, alignment);
    }
    void* result = m_uploadChunk + m_uploadOffset;
    m_uploadOffset += static_cast<uint32_t>(size8);
    return result;
}

uint8_t* GpuCommandList::AllocateCommandBytes(uint32_t size)
{
    if (m_block == nullptr || m_blockUsed + size > kBlockBytes) {
        uint8_t* block = m_memory.TakeBottom(kBlockBytes);
        if (block == nullptr)
            return nullptr;
        m_block = block;
        m_blockUsed = 0;
    }
    uint8_t* bytes = m_block + m_blockUsed;
    m_blockUsed += size;
    return bytes;
}

void* GpuCommandList::AllocatePacket(uint32_t type, uint32_t size)
{
    size = (size + 7) & ~7u;
    if (size == 0 || size > kBlockBytes)
        return nullptr;
    uint8_t* packet = AllocateCommandBytes(size);
    if (packet != nullptr)
        std::memcpy(packet, &type, sizeof(type));
    return packet;
}

PacketEntry* GpuCommandList::PushPacket(const void* packet)
{
    // A node keeps its last slot for the link to the next node.
    if (m_lastNode == nullptr || m_freeSlots == 1) {
        auto* node = reinterpret_cast<PacketEntry*>(m_memory.TakeTop(kNodeBytes));
        if (node == nullptr)
            return nullptr;
        if (m_lastNode != nullptr) {
            PacketEntry& link = m_lastNode[kNodeSlots - 1];
            link.key = reinterpret_cast<uintptr_t>(node);
            link.packet = nullptr;
        } else {
            m_firstNode = node;
        }
        m_lastNode = node;
        ++m_nodeCount;
        m_freeSlots = kNodeSlots;
    }
    PacketEntry& entry = m_lastNode[kNodeSlots - m_freeSlots];
    entry.key = m_sortKey;
    entry.packet = packet;
    --m_freeSlots;
    ++m_entryCount;
    return &entry;
}

void GpuCommandList::SortEntries(SortedListSlot& result)
{
    const uint32_t count = m_nodeCount == 0 ? 0 : m_nodeCount * kNodeSlots - m_freeSlots;
    PacketEntry* sorted = nullptr;
    if (count != 0) {
        auto* copy = reinterpret_cast<PacketEntry*>(m_memory.TakeTop(2 * m_nodeCount * kNodeBytes));
        if (copy != nullptr) {
            PacketEntry* out = copy;
            const PacketEntry* node = m_firstNode;
            for (uint32_t i = 0; i < m_nodeCount; ++i) {
                const uint32_t slots = i + 1 == m_nodeCount ? kNodeSlots - m_freeSlots : kNodeSlots;
                std::memcpy(out, node, slots * sizeof(PacketEntry));
                out += slots;
                if (i + 1 < m_nodeCount)
                    node = reinterpret_cast<const PacketEntry*>(static_cast<uintptr_t>(node[kNodeSlots - 1].key));
            }
            PacketEntry* scratch = copy + count;
            std::memcpy(scratch, copy, count * sizeof(PacketEntry));
            SortPacketEntries(copy, scratch, count);
            sorted = copy;
        }
    }
    result.count.store(sorted != nullptr ? count : 0, std::memory_order_relaxed);
    result.entries.store(sorted, std::memory_order_release);
}
