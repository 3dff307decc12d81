#include "gpu/GpuBuffer.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/MappingLock.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/object/GpuResource.h"

namespace {
GpuBufferImpl* BufferImplOf(GpuResource* buffer)
{
    if (buffer == nullptr || buffer->Kind() != GpuObjectKind::kBuffer)
        return nullptr;
    return static_cast<GpuBufferImpl*>(buffer->Implementation());
}
}  // namespace

void* GpuBuffer::Map(GpuResource* buffer, uint32_t mode)
{
    GpuBufferImpl* impl = BufferImplOf(buffer);
    if (impl == nullptr || !TryTakeMappingLock(impl->LockWord(), mode))
        return nullptr;
    void* address = nullptr;
    switch (impl->Kind()) {
    case GpuMemoryKind::Default: address = impl->MapDefault(mode); break;
    case GpuMemoryKind::PerFrame: address = impl->MapPerFrame(mode); break;
    case GpuMemoryKind::Transient: address = impl->MapTransient(mode, impl->Desc().size); break;
    case GpuMemoryKind::Shadowed: address = impl->MapShadowed(mode); break;
    default: break;  // external and GPU-only kinds never map
    }
    if (address == nullptr)
        ReleaseMappingLock(impl->LockWord());
    return address;
}

int32_t GpuBuffer::Unmap(GpuResource* buffer)
{
    GpuBufferImpl* impl = BufferImplOf(buffer);
    if (impl == nullptr)
        return 1;
    const int32_t held = impl->LockWord().load(std::memory_order_acquire);
    if (held == 1)
        return 1;
    const bool wrote = held == 0;
    if (impl->Kind() == GpuMemoryKind::Default || (impl->Kind() == GpuMemoryKind::Shadowed && wrote))
        impl->MarkDirty();
    return ReleaseMappingLock(impl->LockWord());
}

void* GpuBuffer::MapDynamic(GpuResource* buffer, uint64_t size)
{
    GpuBufferImpl* impl = BufferImplOf(buffer);
    if (impl == nullptr || !TryTakeMappingLock(impl->LockWord(), kMapWrite))
        return nullptr;
    void* memory = nullptr;
    if (size <= impl->Desc().size)
        if (GpuCommandList* recorder = GpuCommandList::OfCurrentThread())
            memory = recorder->AllocateUploadMemory(size, 256);
    if (memory == nullptr)
        ReleaseMappingLock(impl->LockWord());
    return memory;
}

void GpuBuffer::ReleaseWriteLock(GpuResource* buffer)
{
    GpuBufferImpl* impl = BufferImplOf(buffer);
    if (impl == nullptr)
        return;
    int32_t writing = 0;
    impl->LockWord().compare_exchange_strong(writing, 1, std::memory_order_release);
}
