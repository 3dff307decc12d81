#pragma once
// GpuCommandList: one recording thread's command recorder. Packets are placed in 8192-byte blocks
// taken from the bottom of the frame's command memory; each pushed packet adds a 16-byte entry
// {sort key, packet} to the entry list, kept in 1024-byte nodes of 64 slots taken from the top
// (the last slot of a full node links to the next). The device resets every recorder at the
// frame's begin and sorts each one's entries on a job between the middle and the end of the frame.
// Each thread that records has its recorder bound to it; a recorder is used by that thread only
// (and by its sort job while it is idle).
#include "gpu/commands/GpuPacketMerge.h"
#include "gpu/commands/RecorderState.h"

#include <cstdint>

class CommandMemory;
class GpuResource;
class ShaderHandle;
struct DrawStateBlock;
struct EffectData;
struct GpuSlotChunk;
struct UploadRing;

class GpuCommandList {
public:
    static constexpr uint32_t kBlockBytes = 8192;
    static constexpr uint32_t kNodeBytes = 1024;
    static constexpr uint32_t kNodeSlots = kNodeBytes / sizeof(PacketEntry);  // the last one links
    // Upload memory comes from the device's ring in chunks of this size; requests of at least the
    // direct size go to the ring on their own.
    static constexpr uint32_t kUploadChunkBytes = 32768;
    static constexpr uint32_t kUploadDirectBytes = 4096;

    explicit GpuCommandList(CommandMemory& memory) : m_memory(memory) {}
    GpuCommandList(const GpuCommandList&) = delete;
    GpuCommandList& operator=(const GpuCommandList&) = delete;

    // The frame begins: no packets, no entries, no current block, sort key 0, no upload chunk.
    void Reset();
    // A packet of `size` bytes (rounded up to 8) starting with its 32-bit type; null when the
    // frame's command memory is full (the frame's overflow flag is then set).
    void* AllocatePacket(uint32_t type, uint32_t size);
    // Appends {sort key, packet}; null when no entry node could be had.
    PacketEntry* PushPacket(const void* packet);

    // The draw state the passes and the shader binder set (GpuCommandList_stateblock.cpp).
    RecorderState& State() { return m_state; }
    const RecorderState& State() const { return m_state; }
    // Fills a draw's state block from the current state and writes its state data; false when
    // a required stage shader is missing (an absent pixel shader is allowed) or command memory
    // is exhausted. The caller then drops the packet.
    bool WriteStateBlock(DrawStateBlock* block);

    // The render-target set's view data a draw or dispatch carries (16 bytes per unordered-access
    // target; none without a bound set) and its copy into `destination`.
    uint32_t RenderTargetViewDataBytes() const;
    void WriteRenderTargetViewData(uint8_t* destination) const;
    // Writes `stage`'s binding table (header, constant buffers, resources, samplers) from the
    // current slots into `destination` (16 + StageDataSize bytes); answers the OR of the
    // resource flag bytes.
    uint8_t WriteBindingTable(const ShaderHandle& stage, uint8_t* destination) const;

    // Typed recording (render/commands/). Each answers the pushed entry, or null when nothing was
    // recorded: a zero count, a missing stage or object, or exhausted command memory.
    // Type 5.
    PacketEntry* DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    // Type 9: indexed, instanced, base vertex 0.
    PacketEntry* Draw(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex);
    // Type 6: non-indexed, instanced, start vertex 0.
    PacketEntry* DrawInstanced(uint32_t vertexCount, uint32_t instanceCount);
    // Type 10: an indexed draw whose arguments the GPU reads from the buffer.
    PacketEntry* DrawIndirect(const GpuResource* argumentBuffer, uint32_t byteOffset, uint8_t reserved);
    // Type 13; needs a compute stage.
    PacketEntry* Dispatch(uint32_t x, uint32_t y, uint32_t z, uint8_t flag);
    // Type 14; needs a compute stage.
    PacketEntry* DispatchIndirect(const GpuResource* argumentBuffer, uint32_t byteOffset);
    // Type 26. Without a box a buffer source is copied whole and a texture source's first
    // subresource is; `box` is {left, top, front, right, bottom, back}.
    PacketEntry* CopyTextureRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x,
                                   uint32_t y, GpuResource* source, uint32_t sourceSubresource,
                                   const uint32_t* box = nullptr);
    // Type 18 as a pair: pushes the set half now and answers its entry; EndPredication pushes the
    // clear half under the key current then (nothing for a null entry).
    PacketEntry* BeginPredication(const void* query, uint8_t operation);
    PacketEntry* EndPredication(const PacketEntry* opened);
    // Type 37: where the device may divide the stream between its render workers.
    PacketEntry* PushSplitPoint();
    // Type 33: `byteCount` bytes of this frame's upload memory (8-byte aligned) that the caller
    // fills this frame and the device copies to the chunk's buffer at `byteOffset`; null for 0
    // bytes or when upload or command memory is exhausted.
    void* UploadToBuffer(const GpuSlotChunk& destination, uint32_t byteOffset, uint32_t byteCount);
    // Binds pass 0 of option variant 0 of an effect's pipeline, without a binder (nothing for a
    // pipeline index past the effect's).
    void BindEffectPipeline(const EffectData& effect, uint32_t pipelineIndex);

    // Memory the GPU reads in the current frame only, from the upload ring (`alignment` a power
    // of two); null when neither the ring nor the overflow blocks can serve it. Owning thread only.
    // The chunk path is inline: most requests cost an alignment and an addition.
    void* AllocateUploadMemory(uint64_t size, uint32_t alignment)
    {
        const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_uploadChunk));
        const uint32_t offset = ((low + m_uploadOffset + alignment - 1) & ~(alignment - 1)) - low;
        const uint64_t size8 = (size + 7) & ~uint64_t{7};
        if (size8 < kUploadDirectBytes && offset + size8 <= kUploadChunkBytes && m_uploadChunk != nullptr) {
            m_uploadOffset = offset + static_cast<uint32_t>(size8);
            return m_uploadChunk + offset;
        }
        m_uploadOffset = offset;
        return AllocateUploadMemorySlow(size8, alignment);
    }
    // The device's ring this recorder takes its upload chunks from (set at start-up).
    void SetUploadRing(const UploadRing* ring) { m_uploadRing = ring; }

    void SetSortKey(uint64_t key) { m_sortKey = key; }
    uint64_t SortKey() const { return m_sortKey; }
    // Entries pushed this frame (links not counted).
    uint32_t EntryCount() const { return m_entryCount; }

    // The sort job: copies the entry nodes into room from the top of the command memory, sorts the
    // copy by key (ascending, stable) and publishes it in `result`. Link slots are sorted with
    // the rest and carry no packet. Publishes (null, 0) without entries or room.
    void SortEntries(SortedListSlot& result);

    // The recorder of the calling thread (null when none is bound).
    static GpuCommandList* OfCurrentThread();
    static void BindToCurrentThread(GpuCommandList* recorder);

private:
    // A direct take of the ring, or a new chunk; the offset is already aligned.
    void* AllocateUploadMemorySlow(uint64_t size8, uint32_t alignment);
    // `size` bytes (a multiple of 8, at most a block) of the current block, or of a new one.
    uint8_t* AllocateCommandBytes(uint32_t size);

    CommandMemory& m_memory;
    uint8_t* m_block = nullptr;
    uint32_t m_blockUsed = 0;
    PacketEntry* m_firstNode = nullptr;
    PacketEntry* m_lastNode = nullptr;
    uint32_t m_nodeCount = 0;
    uint32_t m_freeSlots = 0;  // of the last node
    uint32_t m_entryCount = 0;
    uint64_t m_sortKey = 0;
    const UploadRing* m_uploadRing = nullptr;
    uint8_t* m_uploadChunk = nullptr;
    uint32_t m_uploadOffset = kUploadChunkBytes;
    RecorderState m_state;
};

// Sorts by key, ascending and stable: a top-down merge sort between `entries` and `scratch` (both
// `count` long, equal on entry) with insertion-sorted runs of at most 7. The result is in `entries`.
void SortPacketEntries(PacketEntry* entries, PacketEntry* scratch, uint32_t count);
