// GpuCommandList's typed recording of copies, predication pairs and split points.
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "render/commands/GpuSlotPool.h"

#include <cstring>

PacketEntry* GpuCommandList::CopyTextureRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x,
                                               uint32_t y, GpuResource* source, uint32_t sourceSubresource,
                                               const uint32_t* box)
{
    if (destination == nullptr || source == nullptr)
        return nullptr;
    auto* packet = static_cast<CopyTextureRegionPacket*>(
        AllocatePacket(PacketTypeNumber(GpuPacketType::kCopyTextureRegion), sizeof(CopyTextureRegionPacket)));
    if (packet == nullptr)
        return nullptr;
    packet->destinationSubresource = destinationSubresource;
    packet->x = x;
    packet->y = y;
    packet->z = 0;
    packet->sourceSubresource = sourceSubresource;
    packet->destination = destination->Implementation();
    packet->source = source->Implementation();
    if (box != nullptr) {
        std::memcpy(packet->box, box, sizeof(packet->box));
    } else if (source->Kind() == GpuObjectKind::kBuffer) {
        const auto* buffer = static_cast<const GpuBufferImpl*>(source->Implementation());
        const uint32_t whole[6] = {0, 0, 0, buffer != nullptr ? buffer->Desc().size : 0, 1, 1};
        std::memcpy(packet->box, whole, sizeof(whole));
    } else {
        const uint32_t whole[6] = {0, 0, 0, GpuTexture::GetWidth(source), GpuTexture::GetHeight(source),
                                   GpuTexture::GetDepth(source)};
        std::memcpy(packet->box, whole, sizeof(whole));
    }
    return PushPacket(packet);
}

PacketEntry* GpuCommandList::BeginPredication(const void* query, uint8_t operation)
{
    // Both halves come from one 32-byte allocation: the clear half is pushed when the
    // predicated work ends, under the key current at that moment.
    auto* pair = static_cast<PredicationPacket*>(
        AllocatePacket(PacketTypeNumber(GpuPacketType::kPredication), 2 * sizeof(PredicationPacket)));
    if (pair == nullptr)
        return nullptr;
    pair[0].operation = operation;
    pair[0].mode = kPacketModeBegin;
    pair[0].reserved[0] = pair[0].reserved[1] = 0;
    pair[0].query = query;
    pair[1] = pair[0];
    pair[1].mode = kPacketModeEnd;
    return PushPacket(&pair[0]);
}

PacketEntry* GpuCommandList::EndPredication(const PacketEntry* opened)
{
    if (opened == nullptr || opened->packet == nullptr)
        return nullptr;
    return PushPacket(static_cast<const PredicationPacket*>(opened->packet) + 1);
}

PacketEntry* GpuCommandList::PushSplitPoint()
{
    auto* packet = static_cast<SplitPointPacket*>(
        AllocatePacket(PacketTypeNumber(GpuPacketType::kSplitPoint), sizeof(SplitPointPacket)));
    if (packet == nullptr)
        return nullptr;
    packet->reserved = 0;
    return PushPacket(packet);
}

void* GpuCommandList::UploadToBuffer(const GpuSlotChunk& destination, uint32_t byteOffset, uint32_t byteCount)
{
    if (byteCount == 0)
        return nullptr;
    void* upload = AllocateUploadMemory(byteCount, 8);
    if (upload == nullptr)
        return nullptr;
    auto* packet = static_cast<CopyBufferRegionPacket*>(
        AllocatePacket(PacketTypeNumber(GpuPacketType::kCopyBufferRegion), sizeof(CopyBufferRegionPacket)));
    if (packet == nullptr)
        return nullptr;
    packet->reserved = 0;
    packet->destination = destination.buffer != nullptr ? destination.buffer->Implementation() : nullptr;
    packet->destinationOffset = byteOffset;
    packet->byteCount = byteCount;
    packet->sourceBytes = upload;
    // Bytes nobody will copy are no use to the caller.
    return PushPacket(packet) != nullptr ? upload : nullptr;
}
