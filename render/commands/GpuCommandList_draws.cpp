// GpuCommandList's typed recording of draws and dispatches.
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"

namespace {

// Draw packets are listed only once their state block is written; a failed block leaves its
// packet memory unused for the frame.
template <typename Packet>
Packet* AllocateDrawPacket(GpuCommandList& list, GpuPacketType type)
{
    return static_cast<Packet*>(list.AllocatePacket(PacketTypeNumber(type), sizeof(Packet)));
}

const void* ImplementationOf(const GpuResource* resource)
{
    return resource != nullptr ? static_cast<const void*>(resource->Implementation()) : nullptr;
}

}  // namespace

PacketEntry* GpuCommandList::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    if (indexCount == 0)
        return nullptr;
    auto* packet = AllocateDrawPacket<DrawIndexedPacket>(*this, GpuPacketType::kDrawIndexed);
    if (packet == nullptr)
        return nullptr;
    packet->indexCount = indexCount;
    packet->startIndex = startIndex;
    packet->baseVertex = baseVertex;
    return WriteStateBlock(&packet->state) ? PushPacket(packet) : nullptr;
}

PacketEntry* GpuCommandList::Draw(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex)
{
    // Each count is tested on its own: a 32-bit product wraps to 0 for 65536 x 65536.
    if (indexCount == 0 || instanceCount == 0)
        return nullptr;
    auto* packet = AllocateDrawPacket<DrawIndexedInstancedPacket>(*this, GpuPacketType::kDrawIndexedInstanced);
    if (packet == nullptr)
        return nullptr;
    packet->indexCount = indexCount;
    packet->instanceCount = instanceCount;
    packet->startIndex = startIndex;
    return WriteStateBlock(&packet->state) ? PushPacket(packet) : nullptr;
}

PacketEntry* GpuCommandList::DrawInstanced(uint32_t vertexCount, uint32_t instanceCount)
{
    if (vertexCount == 0 || instanceCount == 0)
        return nullptr;
    auto* packet = AllocateDrawPacket<DrawInstancedPacket>(*this, GpuPacketType::kDrawInstanced);
    if (packet == nullptr)
        return nullptr;
    packet->vertexCount = vertexCount;
    packet->instanceCount = instanceCount;
    packet->startVertex = 0;
    return WriteStateBlock(&packet->state) ? PushPacket(packet) : nullptr;
}

PacketEntry* GpuCommandList::DrawIndirect(const GpuResource* argumentBuffer, uint32_t byteOffset, uint8_t reserved)
{
    auto* packet = AllocateDrawPacket<DrawIndirectPacket>(*this, GpuPacketType::kDrawIndexedIndirect);
    if (packet == nullptr)
        return nullptr;
    packet->argumentOffset = byteOffset;
    packet->reserved = reserved;
    for (uint8_t& pad : packet->padding)
        pad = 0;
    packet->argumentBuffer = ImplementationOf(argumentBuffer);
    return WriteStateBlock(&packet->state) ? PushPacket(packet) : nullptr;
}

namespace {

// The dispatch packets share their tail: after the 40-byte head the render-target set's view
// data (D bytes), then the compute stage's binding table (B bytes). Answers the packet, or null
// when command memory is exhausted.
uint8_t* AllocateDispatchPacket(GpuCommandList& list, GpuPacketType type, const ShaderHandle& compute,
                                uint32_t* viewBytes)
{
    *viewBytes = list.RenderTargetViewDataBytes();
    const uint32_t tableBytes = compute.StageDataSize() + sizeof(StageBlockHeader);
    return static_cast<uint8_t*>(
        list.AllocatePacket(PacketTypeNumber(type), kDispatchExtraBytes + *viewBytes + tableBytes));
}

}  // namespace

PacketEntry* GpuCommandList::Dispatch(uint32_t x, uint32_t y, uint32_t z, uint8_t flag)
{
    const ShaderHandle* compute = m_state.stages[kShaderStageCompute];
    if (compute == nullptr || x == 0 || y == 0 || z == 0)
        return nullptr;
    uint32_t viewBytes = 0;
    uint8_t* bytes = AllocateDispatchPacket(*this, GpuPacketType::kDispatch, *compute, &viewBytes);
    if (bytes == nullptr)
        return nullptr;
    auto* packet = reinterpret_cast<DispatchPacket*>(bytes);
    packet->x = x;
    packet->y = y;
    packet->z = z;
    packet->zero = 0;
    packet->flag = flag;
    packet->padding[0] = packet->padding[1] = packet->padding[2] = 0;
    packet->bindingTable = bytes + kDispatchHeadBytes + viewBytes;
    packet->renderTargets = m_state.renderTargetLayout;
    WriteRenderTargetViewData(bytes + kDispatchHeadBytes);
    WriteBindingTable(*compute, packet->bindingTable);
    return PushPacket(packet);
}

PacketEntry* GpuCommandList::DispatchIndirect(const GpuResource* argumentBuffer, uint32_t byteOffset)
{
    const ShaderHandle* compute = m_state.stages[kShaderStageCompute];
    if (compute == nullptr)
        return nullptr;
    uint32_t viewBytes = 0;
    uint8_t* bytes = AllocateDispatchPacket(*this, GpuPacketType::kDispatchIndirect, *compute, &viewBytes);
    if (bytes == nullptr)
        return nullptr;
    auto* packet = reinterpret_cast<DispatchIndirectPacket*>(bytes);
    packet->argumentOffset = byteOffset;
    packet->argumentBuffer = ImplementationOf(argumentBuffer);
    packet->zero = 0;
    packet->flagZero = 0;
    packet->padding[0] = packet->padding[1] = packet->padding[2] = 0;
    packet->bindingTable = bytes + kDispatchHeadBytes + viewBytes;
    packet->renderTargets = m_state.renderTargetLayout;
    WriteRenderTargetViewData(bytes + kDispatchHeadBytes);
    WriteBindingTable(*compute, packet->bindingTable);
    return PushPacket(packet);
}
