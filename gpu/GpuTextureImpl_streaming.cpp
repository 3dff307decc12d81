// Reserved textures: their record in the tiled streaming manager, the texture made through it,
// the top mip's stream requests, feedback control and eviction.
#include "gpu/GpuTextureImpl.h"

#include "gpu/GpuDevice.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/TiledStreamingManager.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Resource.h"

namespace {

constexpr uint64_t kTileBytes = 65536;

TiledStreamingManager* StreamingManager()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetTiledStreamingManager() : nullptr;
}

GpuTextureImpl* TextureImplOf(GpuResource* texture)
{
    if (texture == nullptr || texture->Kind() != GpuObjectKind::kTexture || texture->Implementation() == nullptr)
        return nullptr;
    return static_cast<GpuTextureImpl*>(texture->Implementation());
}

}  // namespace

bool GpuTextureImpl::CreateReserved(host::gpu::ResourceDesc native, const host::gpu::ClearValue* clear, uint32_t copies)
{
    TiledStreamingManager* manager = StreamingManager();
    if (manager == nullptr)
        return false;
    m_streamed = manager->CreateRecord(this);
    if (m_streamed == nullptr)
        return false;
    SetRegistered(true);
    native.layout = host::gpu::TextureLayout::k64KbUndefinedSwizzle;
    for (uint32_t copy = 0; copy < copies; ++copy) {
        m_resources[copy] = manager->CreateReservedTexture(native, clear, m_streamed);
        if (m_resources[copy] == nullptr)
            return false;
    }
    // Mip 0 is not resident until it is streamed in.
    m_reservedBytes += uint64_t{m_streamed->topMipTileCount} * kTileBytes;
    return true;
}

void GpuTextureImpl::ReleaseStreamedRecord()
{
    if (m_streamed == nullptr)
        return;
    m_streamed->SetState(StreamedTextureRecord::kStateDestroying);
    if (TiledStreamingManager* manager = StreamingManager())
        manager->MarkRecordReleased(m_streamed);
    m_streamed = nullptr;
}

uint64_t GpuTextureImpl::EvictTopMip()
{
    TiledStreamingManager* manager = StreamingManager();
    if (m_streamed == nullptr || manager == nullptr || m_desc.mipCount <= 1 || Kind() != GpuMemoryKind::Shadowed)
        return 0;
    const uint64_t bytes = manager->EvictTopMip(m_streamed);
    m_reservedBytes += bytes;
    return bytes;
}

int64_t GpuTexture::RequestTopMipStream(GpuResource* texture, const char* path, const StorageReadRequest& request)
{
    GpuTextureImpl* impl = TextureImplOf(texture);
    TiledStreamingManager* manager = StreamingManager();
    if (impl == nullptr || manager == nullptr || impl->Kind() != GpuMemoryKind::Shadowed ||
        impl->Desc().mipCount <= 1 || impl->StreamedRecord() == nullptr)
        return 0;
    const int64_t bytes = static_cast<int64_t>(uint64_t{impl->StreamedRecord()->topMipTileCount} * kTileBytes);
    if (bytes <= 0)
        return 0;
    return manager->QueueRead(texture, path, request) ? bytes : -1;
}

void GpuTexture::SetFeedbackControlled(GpuResource* texture, bool on)
{
    GpuTextureImpl* impl = TextureImplOf(texture);
    TiledStreamingManager* manager = StreamingManager();
    if (impl != nullptr && manager != nullptr && impl->StreamedRecord() != nullptr)
        manager->SetFeedbackControlled(impl->StreamedRecord(), on);
}
