#pragma once
// CommandList: records copies, barriers, queries and predication for a queue of its type. Open
// after creation and after Reset; Close ends recording; executing an open list is a misuse the
// validator reports. Recording is single-threaded per list.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"

namespace host::gpu {

class CommandAllocator;
class QueryHeap;

struct PredicationState {
    Resource* buffer = nullptr;
    uint64_t offset = 0;
    PredicationOp op = PredicationOp::kEqualZero;
};

class CommandList : public DeviceObject {
public:
    CommandList(Device* device, CommandListType type, CommandAllocator* allocator);
    ~CommandList() override;

    CommandListType GetType() const { return m_type; }
    HResult Close();
    HResult Reset(CommandAllocator* allocator, void* initialState);

    void CopyBufferRegion(Resource* destination, uint64_t destinationOffset, Resource* source, uint64_t sourceOffset,
                          uint64_t size);
    void CopyTextureRegion(const TextureCopyLocation* destination, uint32_t x, uint32_t y, uint32_t z,
                           const TextureCopyLocation* source, const Box* sourceBox);
    void CopyResource(Resource* destination, Resource* source);
    void DiscardResource(Resource* resource, const void* region);
    void ResourceBarrier(uint32_t count, const host::gpu::ResourceBarrier* barriers);
    void BeginQuery(QueryHeap* heap, QueryType type, uint32_t index);
    void EndQuery(QueryHeap* heap, QueryType type, uint32_t index);
    void ResolveQueryData(QueryHeap* heap, QueryType type, uint32_t start, uint32_t count, Resource* destination,
                          uint64_t destinationOffset);
    void SetPredication(Resource* buffer, uint64_t offset, PredicationOp op);

    bool IsClosed() const { return m_closed; }
    // The predication set last while recording (none after Reset).
    const PredicationState& GetPredication() const { return m_predication; }
    uint32_t RecordedCommandCount() const { return static_cast<uint32_t>(m_batch.commands.size()); }
    // A copy of what the list holds, for the queue; null allocator when the list is open.
    RecordedBatch Snapshot() const;
    CommandAllocator* Allocator() const { return m_allocator; }

private:
    RecordedCommand& Append(CommandKind kind);
    void RecordQuery(CommandKind kind, const char* call, QueryHeap* heap, QueryType type, uint32_t index);
    void Uses(Resource* resource);
    bool RefuseWhenClosed(const char* call);

    CommandListType m_type;
    CommandAllocator* m_allocator;
    bool m_closed = false;
    RecordedBatch m_batch;
    PredicationState m_predication;
};

}  // namespace host::gpu
