#include "host/gpu/BatchExecutor.h"

#include "host/gpu/Device.h"
#include "host/gpu/DrawExecution.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/Resource.h"

#include <cstring>

namespace host::gpu {

namespace {

// One side of a texture copy: where its texels start and how they are spaced.
struct CopySide {
    uint8_t* base = nullptr;
    uint64_t available = 0;  // bytes from base to the end of the resource
    uint32_t format = 0;
    uint32_t width = 0, height = 0, depth = 0;  // texels
    uint32_t rowPitch = 0;
    uint32_t rows = 0;  // rows per slice
};

class Executor {
public:
    Executor(Device& device, CommandListType queueType) : m_device(device), m_validator(device.GetValidator()), m_queueType(queueType) {}

    void Run(const RecordedBatch& batch)
    {
        for (const RecordedCommand& command : batch.commands) {
            switch (command.kind) {
            case CommandKind::kCopyBufferRegion:
                if (!m_skip)
                    CopyBufferRegion(command);
                break;
            case CommandKind::kCopyTextureRegion:
                if (!m_skip)
                    CopyTextureRegion(command);
                break;
            case CommandKind::kCopyResource:
                if (!m_skip)
                    CopyResource(command);
                break;
            case CommandKind::kDiscardResource:
                if (!m_skip)
                    Discard(command);
                break;
            case CommandKind::kResourceBarrier:
                for (uint32_t i = 0; i < command.count; ++i)
                    m_validator.OnBarrier(batch.barriers[command.first + i]);
                break;
            case CommandKind::kBeginQuery:
                BeginQuery(command);
                break;
            case CommandKind::kEndQuery:
                EndQuery(command);
                break;
            case CommandKind::kResolveQueryData:
                ResolveQueryData(command);
                break;
            case CommandKind::kSetPredication:
                SetPredication(command);
                break;
            case CommandKind::kDraw:
                if (m_skip) {
                    m_device.Trace().CountPredicated();
                } else {
                    ResolvedDraw resolved;
                    if (ResolveDraw(m_device, batch, batch.draws[command.first], batch.name, &resolved))
                        ExecuteDraw(m_device, resolved);
                }
                break;
            case CommandKind::kClear:
                if (m_skip)
                    m_device.Trace().CountPredicated();
                else
                    ExecuteClear(m_device, batch.clears[command.first]);
                break;
            case CommandKind::kHostWork:
                if (!m_skip && batch.hostWork[command.first])
                    batch.hostWork[command.first]();
                break;
            }
        }
        for (Resource* resource : batch.resources)
            m_validator.OnBatchEnd(resource, m_queueType == CommandListType::kCopy);
    }

private:
    void CopyBufferRegion(const RecordedCommand& command)
    {
        Resource* destination = command.destination;
        Resource* source = command.source;
        if (destination == nullptr || source == nullptr || !destination->IsBuffer() || !source->IsBuffer() ||
            command.destinationOffset + command.size > destination->ByteSize() ||
            command.sourceOffset + command.size > source->ByteSize()) {
            m_validator.Report("CopyBufferRegion outside its buffers or not between buffers");
            return;
        }
        const bool ok = m_validator.OnUse(source, 0, kStateCopySource, "CopyBufferRegion") &
                        m_validator.OnUse(destination, 0, kStateCopyDest, "CopyBufferRegion");
        if (ok)
            std::memmove(destination->Bytes() + command.destinationOffset, source->Bytes() + command.sourceOffset,
                         command.size);
    }

    bool Describe(const TextureCopyLocation& location, uint32_t required, CopySide* side)
    {
        Resource* resource = location.resource;
        if (resource == nullptr) {
            m_validator.Report("CopyTextureRegion without a resource");
            return false;
        }
        if (location.type == TextureCopyType::kPlacedFootprint) {
            const PlacedSubresourceFootprint& placed = location.placedFootprint;
            if (!resource->IsBuffer() || placed.offset % kTextureDataPlacementAlignment != 0 ||
                placed.footprint.rowPitch % kTextureDataPitchAlignment != 0 || placed.offset > resource->ByteSize()) {
                m_validator.Report("CopyTextureRegion footprint in '" + resource->Name() +
                                   "' is not a buffer footprint with a 512-byte placement and a 256-byte row pitch");
                return false;
            }
            const FormatInfo info = GetFormatInfo(placed.footprint.format);
            side->base = resource->Bytes() + placed.offset;
            side->available = resource->ByteSize() - placed.offset;
            side->format = placed.footprint.format;
            side->width = placed.footprint.width;
            side->height = placed.footprint.height;
            side->depth = placed.footprint.depth;
            side->rowPitch = placed.footprint.rowPitch;
            side->rows = info.blockCompressed ? (placed.footprint.height + 3) / 4 : placed.footprint.height;
            return m_validator.OnUse(resource, 0, required, "CopyTextureRegion");
        }
        if (resource->IsBuffer() || location.subresourceIndex >= resource->SubresourceCount()) {
            m_validator.Report("CopyTextureRegion names no texture subresource of '" + resource->Name() + "'");
            return false;
        }
        const SubresourceLayout& layout = resource->Layout(location.subresourceIndex);
        side->base = resource->Bytes() + layout.offset;
        side->available = resource->ByteSize() - layout.offset;
        side->format = layout.format;
        side->width = layout.width;
        side->height = layout.height;
        side->depth = layout.depth;
        side->rowPitch = layout.rowPitch;
        side->rows = layout.rows;
        return m_validator.OnUse(resource, location.subresourceIndex, required, "CopyTextureRegion");
    }

    void CopyTextureRegion(const RecordedCommand& command)
    {
        CopySide destination;
        CopySide source;
        const bool described = Describe(command.sourceLocation, kStateCopySource, &source) &
                               Describe(command.destinationLocation, kStateCopyDest, &destination);
        if (!described)
            return;
        const FormatInfo info = GetFormatInfo(source.format);
        if (info.bytesPerElement == 0 || GetFormatInfo(destination.format).bytesPerElement != info.bytesPerElement) {
            m_validator.Report("CopyTextureRegion between formats of different element sizes");
            return;
        }
        Box box = command.hasBox ? command.box : Box{0, 0, 0, source.width, source.height, source.depth};
        const uint32_t block = info.blockCompressed ? 4 : 1;
        const bool aligned = box.left % block == 0 && box.top % block == 0 && command.x % block == 0 && command.y % block == 0;
        if (!aligned || box.right <= box.left || box.bottom <= box.top || box.back <= box.front ||
            box.right > source.width || box.bottom > source.height || box.back > source.depth ||
            command.x + (box.right - box.left) > destination.width || command.y + (box.bottom - box.top) > destination.height ||
            command.z + (box.back - box.front) > destination.depth) {
            m_validator.Report("CopyTextureRegion box outside its subresources");
            return;
        }
        const uint32_t rowBytes = (box.right - box.left + block - 1) / block * info.bytesPerElement;
        const uint32_t rowCount = (box.bottom - box.top + block - 1) / block;
        const uint32_t sliceCount = box.back - box.front;
        auto lastByte = [&](const CopySide& side, uint32_t x, uint32_t y, uint32_t z) {
            return uint64_t{side.rowPitch} * side.rows * (z + sliceCount - 1) + uint64_t{side.rowPitch} * (y / block + rowCount - 1) +
                   x / block * info.bytesPerElement + rowBytes;
        };
        if (lastByte(source, box.left, box.top, box.front) > source.available ||
            lastByte(destination, command.x, command.y, command.z) > destination.available) {
            m_validator.Report("CopyTextureRegion footprint runs past the end of its buffer");
            return;
        }
        for (uint32_t slice = 0; slice < sliceCount; ++slice) {
            for (uint32_t row = 0; row < rowCount; ++row) {
                const uint8_t* from = source.base + uint64_t{source.rowPitch} * source.rows * (box.front + slice) +
                                      uint64_t{source.rowPitch} * (box.top / block + row) + box.left / block * info.bytesPerElement;
                uint8_t* to = destination.base + uint64_t{destination.rowPitch} * destination.rows * (command.z + slice) +
                              uint64_t{destination.rowPitch} * (command.y / block + row) + command.x / block * info.bytesPerElement;
                std::memmove(to, from, rowBytes);
            }
        }
    }

    void CopyResource(const RecordedCommand& command)
    {
        Resource* destination = command.destination;
        Resource* source = command.source;
        if (destination == nullptr || source == nullptr || destination->ByteSize() != source->ByteSize() ||
            destination->SubresourceCount() != source->SubresourceCount() ||
            destination->GetDesc().dimension != source->GetDesc().dimension) {
            m_validator.Report("CopyResource between resources of different shapes");
            return;
        }
        const bool ok = m_validator.OnUse(source, kAllSubresources, kStateCopySource, "CopyResource") &
                        m_validator.OnUse(destination, kAllSubresources, kStateCopyDest, "CopyResource");
        if (ok)
            std::memcpy(destination->Bytes(), source->Bytes(), source->ByteSize());
    }

    void Discard(const RecordedCommand& command)
    {
        // Discarded contents are undefined: make them visibly so.
        if (command.destination != nullptr)
            std::memset(command.destination->Bytes(), 0xDD, command.destination->ByteSize());
    }

    bool CheckQuery(const RecordedCommand& command, uint32_t count)
    {
        if (command.queryHeap == nullptr || command.first + count > command.queryHeap->GetDesc().count) {
            m_validator.Report("query index outside its heap");
            return false;
        }
        return true;
    }

    void BeginQuery(const RecordedCommand& command)
    {
        if (!CheckQuery(command, 1))
            return;
        if (command.queryType == QueryType::kTimestamp) {
            m_validator.Report("BeginQuery on a timestamp query");
            return;
        }
        command.queryHeap->Value(command.first) = 0;
        command.queryHeap->SetActive(command.first, true);
    }

    void EndQuery(const RecordedCommand& command)
    {
        if (!CheckQuery(command, 1))
            return;
        if (command.queryType == QueryType::kTimestamp) {
            command.queryHeap->Value(command.first) = m_device.ReadTimestamp();
            return;
        }
        if (!command.queryHeap->IsActive(command.first))
            m_validator.Report("EndQuery of a query that was not begun");
        command.queryHeap->SetActive(command.first, false);
    }

    void ResolveQueryData(const RecordedCommand& command)
    {
        Resource* destination = command.destination;
        if (!CheckQuery(command, command.count))
            return;
        if (destination == nullptr || !destination->IsBuffer() || command.destinationOffset % 8 != 0 ||
            command.destinationOffset + uint64_t{command.count} * 8 > destination->ByteSize()) {
            m_validator.Report("ResolveQueryData outside its destination buffer");
            return;
        }
        if (!m_validator.OnUse(destination, 0, kStateCopyDest, "ResolveQueryData"))
            return;
        for (uint32_t i = 0; i < command.count; ++i) {
            uint64_t value = command.queryHeap->Value(command.first + i);
            if (command.queryType == QueryType::kBinaryOcclusion)
                value = value != 0 ? 1 : 0;
            std::memcpy(destination->Bytes() + command.destinationOffset + uint64_t{i} * 8, &value, 8);
        }
    }

    void SetPredication(const RecordedCommand& command)
    {
        m_skip = false;
        Resource* buffer = command.source;
        if (buffer == nullptr)
            return;
        if (!buffer->IsBuffer() || command.sourceOffset % 8 != 0 || command.sourceOffset + 8 > buffer->ByteSize()) {
            m_validator.Report("SetPredication outside its buffer");
            return;
        }
        if (!m_validator.OnUse(buffer, 0, kStatePredication, "SetPredication"))
            return;
        uint64_t value = 0;
        std::memcpy(&value, buffer->Bytes() + command.sourceOffset, 8);
        m_skip = (command.predicationOp == PredicationOp::kEqualZero) == (value == 0);
    }

    Device& m_device;
    Validator& m_validator;
    CommandListType m_queueType;
    bool m_skip = false;  // predication holds: predicated commands do nothing
};

}  // namespace

void ExecuteBatch(Device& device, const RecordedBatch& batch, CommandListType queueType)
{
    Executor(device, queueType).Run(batch);
}

}  // namespace host::gpu
