// The bindless table's two buffers: slot 0's feedback buffer and the slot-value buffer.
#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/object/GpuResource.h"

#include <mutex>

namespace {

constexpr GpuFormat kBindlessRawFormat = 0x40150;  // R32 typeless
constexpr uint32_t kFeedbackBytes = 2048;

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
    m_tableView = MakeRawBufferView(BindlessDescriptorTable::kSlotTableBytes, kGpuBindShaderResource, false);
    return m_feedbackView != nullptr && m_tableView != nullptr;
}

uint32_t BindlessDescriptorTable::FrameParity()
{
    const GpuDevice* owner = GpuDevice::Get();
    return owner != nullptr ? static_cast<uint32_t>(owner->GetFrameNumber() & 1) : 0;
}

host::gpu::Resource* BindlessDescriptorTable::SlotTableResource(uint32_t parity) const
{
    GpuResource* buffer = m_tableView != nullptr ? m_tableView->Resource() : nullptr;
    if (buffer == nullptr || buffer->Kind() != GpuObjectKind::kBuffer || buffer->Implementation() == nullptr)
        return nullptr;
    return static_cast<GpuBufferImpl*>(buffer->Implementation())->NativeResource(parity);
}

bool BindlessDescriptorTable::BeginSlotTableUpload(UploadBufferManager* uploads)
{
    if (uploads == nullptr || m_tableView == nullptr)
        return false;
    WaitForUpdate();
    std::lock_guard<host::CriticalSection> lock(m_lock);
    FreeSlotTableUpload();
    const uint64_t id = uploads->Allocate(kSlotTableBytes, 16);
    if (id == UploadBufferManager::kNoUpload)
        return false;
    m_uploads = uploads;
    m_uploadId = id;
    m_tableCpu = reinterpret_cast<int16_t*>(uploads->GetCpuAddress(id));
    return true;
}

void BindlessDescriptorTable::FreeSlotTableUpload()
{
    if (m_uploads != nullptr && m_uploadId != UploadBufferManager::kNoUpload)
        m_uploads->Free(m_uploadId);
    m_uploads = nullptr;
    m_uploadId = UploadBufferManager::kNoUpload;
    m_tableCpu = nullptr;
}
