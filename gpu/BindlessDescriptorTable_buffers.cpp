// The bindless table's two buffers: slot 0's feedback buffer and the slot-value buffer.
#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"

namespace {

constexpr GpuFormat kBindlessRawFormat = 0x40150;  // R32 typeless
constexpr uint32_t kFeedbackBytes = 2048;
constexpr uint32_t kSlotTableBytes = 32768;

// A raw buffer of `bytes` and a raw view of all of it; the view holds the buffer.
GpuView* MakeRawBufferView(uint32_t bytes, uint8_t bind, bool unordered)
{
    GpuBufferDesc desc;
    desc.size = bytes;
    desc.memoryKind = ToByte(GpuMemoryKind::Default);
    desc.bindFlags = bind;
    desc.raw = 1;
    GpuResource* buffer = CreateGpuStructuredBuffer(desc, 0);
    if (buffer == nullptr)
        return nullptr;
    const GpuViewDesc view = GpuViewDesc::Buffer(kBindlessRawFormat, 0, bytes / 4, 1);
    GpuView* made = unordered ? CreateUnorderedAccessView(buffer, view) : CreateShaderResourceView(buffer, view);
    buffer->Release();
    return made;
}

}  // namespace

bool BindlessDescriptorTable::CreateBufferViews(host::gpu::Device* device)
{
    // The buffers are GPU objects of the device this table belongs to.
    const GpuDevice* owner = GpuDevice::Get();
    if (owner == nullptr || owner->GetNativeDevice() != device)
        return true;
    m_feedbackView = MakeRawBufferView(kFeedbackBytes, kGpuBindUnorderedAccess, true);
    m_tableView = MakeRawBufferView(kSlotTableBytes, kGpuBindShaderResource, false);
    return m_feedbackView != nullptr && m_tableView != nullptr;
}

uint32_t BindlessDescriptorTable::FrameParity()
{
    const GpuDevice* owner = GpuDevice::Get();
    return owner != nullptr ? static_cast<uint32_t>(owner->GetFrameNumber() & 1) : 0;
}
