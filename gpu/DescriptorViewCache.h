#pragma once
// DescriptorViewCache: the views a command context needs that no view object holds (one mip of
// a texture as an unordered-access target, a render-target view of one slice ...). The
// descriptor of a (resource, view description) pair is created on first request, found again by
// later requests and released when it has not been asked for in three frames (Age, once per
// frame). Resources are not referenced: each entry also keeps its resource's creation serial,
// so that a resource created at the address of a destroyed one never gets the destroyed one's
// descriptor. One per command context, used by its render worker only; no lock.
#include "host/gpu/DescriptorHeap.h"

#include <cstdint>
#include <map>

namespace host::gpu {
class Resource;
}

// What makes and frees the descriptors (the native device; tests give their own).
class DescriptorViewSource {
public:
    enum class Kind : uint32_t { kRenderTarget = 0, kDepthStencil = 1, kShaderResource = 2, kUnorderedAccess = 3 };
    virtual ~DescriptorViewSource() = default;
    // The descriptor index of a new view, or -1 when it cannot be made.
    virtual int32_t CreateView(Kind kind, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) = 0;
    // Returns an index to its heap's page pool.
    virtual void FreeView(int32_t index) = 0;
    // The CPU handle of an index (zero when the source cannot say).
    virtual host::gpu::CpuDescriptorHandle Handle(int32_t index) const
    {
        (void)index;
        return {};
    }
};

class DescriptorViewCache {
public:
    static constexpr uint32_t kKeptFrames = 3;

    // Without a source (no native device) every request answers -1 and ageing does nothing.
    explicit DescriptorViewCache(DescriptorViewSource* source) : m_source(source) {}
    ~DescriptorViewCache() { Clear(); }
    DescriptorViewCache(const DescriptorViewCache&) = delete;
    DescriptorViewCache& operator=(const DescriptorViewCache&) = delete;

    // The descriptor index of the view, or -1 when the device cannot create it (not cached).
    int32_t GetRenderTargetView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    int32_t GetDepthStencilView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    int32_t GetShaderResourceView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    int32_t GetUnorderedAccessView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);

    // Releases every entry and takes its descriptors from `source` from now on.
    void SetSource(DescriptorViewSource* source)
    {
        Clear();
        m_source = source;
    }
    DescriptorViewSource* Source() const { return m_source; }

    // One frame of ageing: entries not asked for since three frames ago are released.
    void Age();
    // Releases every entry.
    void Clear();

    uint32_t CurrentFrame() const { return m_frame; }
    size_t EntryCount() const;

    // FNV-1 32 over the description bytes, then the 8 bytes of the resource address.
    static uint32_t Hash(const host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);

private:
    struct Entry {
        host::gpu::Resource* resource = nullptr;
        uint64_t serial = 0;
        host::gpu::ViewDesc desc;
        int32_t index = -1;
        uint32_t lastUsed = 0;
    };
    using Map = std::multimap<uint32_t, Entry>;

    int32_t Get(DescriptorViewSource::Kind kind, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);

    DescriptorViewSource* m_source;
    Map m_maps[4];
    uint32_t m_frame = 0;
};
