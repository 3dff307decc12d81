#pragma once
// The commands a list records, as the executing queue reads them. One flat record per command;
// barriers of one ResourceBarrier call sit in the batch's barrier array.
#include "host/gpu/DrawRecord.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::gpu {

class CommandAllocator;
class QueryHeap;

enum class CommandKind : uint8_t {
    kCopyBufferRegion,
    kCopyTextureRegion,
    kCopyResource,
    kDiscardResource,
    kResourceBarrier,
    kBeginQuery,
    kEndQuery,
    kResolveQueryData,
    kSetPredication,
    kDraw,   // first: the batch's draw record
    kClear,  // first: the batch's clear record
    kHostWork,  // first: the batch's host work
};

struct RecordedCommand {
    CommandKind kind = CommandKind::kCopyBufferRegion;
    Resource* destination = nullptr;
    Resource* source = nullptr;
    uint64_t destinationOffset = 0;
    uint64_t sourceOffset = 0;
    uint64_t size = 0;
    TextureCopyLocation destinationLocation;
    TextureCopyLocation sourceLocation;
    uint32_t x = 0, y = 0, z = 0;
    bool hasBox = false;
    Box box;
    uint32_t first = 0;  // barriers: first entry; queries: start index
    uint32_t count = 0;
    QueryHeap* queryHeap = nullptr;
    QueryType queryType = QueryType::kOcclusion;
    PredicationOp predicationOp = PredicationOp::kEqualZero;
};

// What one ExecuteCommandLists entry hands to the queue: the list's commands as they were when
// it was executed (the list may be reset and recorded again at once).
struct RecordedBatch {
    std::vector<RecordedCommand> commands;
    std::vector<ResourceBarrier> barriers;
    std::vector<Resource*> resources;  // every resource the commands touch, once
    std::vector<BoundState> states;     // draws and dispatches name theirs by index
    std::vector<DrawRecord> draws;
    std::vector<ClearRecord> clears;
    std::vector<uint32_t> constants;    // root constants of the states
    std::vector<std::function<void()>> hostWork;
    CommandAllocator* allocator = nullptr;
    std::string name;
};

}  // namespace host::gpu
