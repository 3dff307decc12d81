#include "host/gpu/CommandList.h"

#include "host/gpu/CommandAllocator.h"
#include "host/gpu/Device.h"

#include <algorithm>

namespace host::gpu {

CommandList::CommandList(Device* device, CommandListType type, CommandAllocator* allocator)
    : DeviceObject(device), m_type(type), m_allocator(allocator)
{
}

CommandList::~CommandList() = default;

bool CommandList::RefuseWhenClosed(const char* call)
{
    if (!m_closed)
        return false;
    GetDevice()->GetValidator().Report(std::string(call) + " recorded on closed command list '" + Name() + "'");
    return true;
}

HResult CommandList::Close()
{
    if (RefuseWhenClosed("Close"))
        return kFail;
    m_closed = true;
    return kOk;
}

HResult CommandList::Reset(CommandAllocator* allocator, void*)
{
    if (allocator == nullptr)
        return kInvalidArg;
    if (!m_closed) {
        GetDevice()->GetValidator().Report("command list '" + Name() + "' reset while still open");
        return kFail;
    }
    m_allocator = allocator;
    m_closed = false;
    m_batch = RecordedBatch();
    m_predication = PredicationState();
    m_state = BoundState();
    m_stateChanged = true;
    m_shadingRate = 0;
    m_shadingRateImage = nullptr;
    return kOk;
}

RecordedCommand& CommandList::Append(CommandKind kind)
{
    m_batch.commands.emplace_back();
    m_batch.commands.back().kind = kind;
    return m_batch.commands.back();
}

void CommandList::Uses(Resource* resource)
{
    if (resource != nullptr && std::find(m_batch.resources.begin(), m_batch.resources.end(), resource) == m_batch.resources.end())
        m_batch.resources.push_back(resource);
}

void CommandList::CopyBufferRegion(Resource* destination, uint64_t destinationOffset, Resource* source,
                                   uint64_t sourceOffset, uint64_t size)
{
    if (RefuseWhenClosed("CopyBufferRegion"))
        return;
    RecordedCommand& command = Append(CommandKind::kCopyBufferRegion);
    command.destination = destination;
    command.destinationOffset = destinationOffset;
    command.source = source;
    command.sourceOffset = sourceOffset;
    command.size = size;
    Uses(destination);
    Uses(source);
}

void CommandList::CopyTextureRegion(const TextureCopyLocation* destination, uint32_t x, uint32_t y, uint32_t z,
                                    const TextureCopyLocation* source, const Box* sourceBox)
{
    if (RefuseWhenClosed("CopyTextureRegion"))
        return;
    RecordedCommand& command = Append(CommandKind::kCopyTextureRegion);
    command.destinationLocation = *destination;
    command.sourceLocation = *source;
    command.x = x;
    command.y = y;
    command.z = z;
    command.hasBox = sourceBox != nullptr;
    if (sourceBox != nullptr)
        command.box = *sourceBox;
    Uses(destination->resource);
    Uses(source->resource);
}

void CommandList::CopyResource(Resource* destination, Resource* source)
{
    if (RefuseWhenClosed("CopyResource"))
        return;
    RecordedCommand& command = Append(CommandKind::kCopyResource);
    command.destination = destination;
    command.source = source;
    Uses(destination);
    Uses(source);
}

void CommandList::DiscardResource(Resource* resource, const void*)
{
    if (RefuseWhenClosed("DiscardResource"))
        return;
    Append(CommandKind::kDiscardResource).destination = resource;
    Uses(resource);
}

void CommandList::ResourceBarrier(uint32_t count, const host::gpu::ResourceBarrier* barriers)
{
    if (RefuseWhenClosed("ResourceBarrier") || count == 0)
        return;
    RecordedCommand& command = Append(CommandKind::kResourceBarrier);
    command.first = static_cast<uint32_t>(m_batch.barriers.size());
    command.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        m_batch.barriers.push_back(barriers[i]);
        Uses(barriers[i].resource);
    }
}

void CommandList::RecordQuery(CommandKind kind, const char* call, QueryHeap* heap, QueryType type, uint32_t index)
{
    if (RefuseWhenClosed(call))
        return;
    RecordedCommand& command = Append(kind);
    command.queryHeap = heap;
    command.queryType = type;
    command.first = index;
}

void CommandList::BeginQuery(QueryHeap* heap, QueryType type, uint32_t index)
{
    RecordQuery(CommandKind::kBeginQuery, "BeginQuery", heap, type, index);
}

void CommandList::EndQuery(QueryHeap* heap, QueryType type, uint32_t index)
{
    RecordQuery(CommandKind::kEndQuery, "EndQuery", heap, type, index);
}

void CommandList::ResolveQueryData(QueryHeap* heap, QueryType type, uint32_t start, uint32_t count,
                                   Resource* destination, uint64_t destinationOffset)
{
    if (RefuseWhenClosed("ResolveQueryData"))
        return;
    RecordedCommand& command = Append(CommandKind::kResolveQueryData);
    command.queryHeap = heap;
    command.queryType = type;
    command.first = start;
    command.count = count;
    command.destination = destination;
    command.destinationOffset = destinationOffset;
    Uses(destination);
}

void CommandList::SetPredication(Resource* buffer, uint64_t offset, PredicationOp op)
{
    if (RefuseWhenClosed("SetPredication"))
        return;
    RecordedCommand& command = Append(CommandKind::kSetPredication);
    command.source = buffer;
    command.sourceOffset = offset;
    command.predicationOp = op;
    m_predication = {buffer, offset, op};
    Uses(buffer);
}

RecordedBatch CommandList::Snapshot() const
{
    RecordedBatch batch = m_batch;
    batch.allocator = m_closed ? m_allocator : nullptr;
    batch.name = Name();
    return batch;
}

}  // namespace host::gpu
