#include "gpu/DescriptorViewCache.h"

#include "host/gpu/Resource.h"

#include <cstring>

uint32_t DescriptorViewCache::Hash(const host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    uint32_t hash = 0x811C9DC5u;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&desc);
    for (size_t i = 0; i < sizeof(desc); ++i)
        hash = (hash * 16777619u) ^ bytes[i];
    auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(resource));
    for (int i = 0; i < 8; ++i, address >>= 8)
        hash = (hash * 16777619u) ^ static_cast<uint8_t>(address);
    return hash;
}

int32_t DescriptorViewCache::Get(DescriptorViewSource::Kind kind, host::gpu::Resource* resource,
                                 const host::gpu::ViewDesc& desc)
{
    if (m_source == nullptr)
        return -1;
    const uint32_t hash = Hash(resource, desc);
    const uint64_t serial = resource != nullptr ? resource->CreationSerial() : 0;
    Map& map = m_maps[static_cast<uint32_t>(kind)];
    auto [first, last] = map.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        Entry& entry = it->second;
        if (entry.resource == resource && entry.serial == serial &&
            std::memcmp(&entry.desc, &desc, sizeof(desc)) == 0) {
            entry.lastUsed = m_frame;
            return entry.index;
        }
    }
    const int32_t index = m_source->CreateView(kind, resource, desc);
    if (index == -1)
        return -1;
    Entry entry;
    entry.resource = resource;
    entry.serial = serial;
    std::memcpy(&entry.desc, &desc, sizeof(desc));
    entry.index = index;
    entry.lastUsed = m_frame;
    map.emplace(hash, entry);
    return index;
}

int32_t DescriptorViewCache::GetRenderTargetView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    return Get(DescriptorViewSource::Kind::kRenderTarget, resource, desc);
}

int32_t DescriptorViewCache::GetDepthStencilView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    return Get(DescriptorViewSource::Kind::kDepthStencil, resource, desc);
}

int32_t DescriptorViewCache::GetShaderResourceView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    return Get(DescriptorViewSource::Kind::kShaderResource, resource, desc);
}

int32_t DescriptorViewCache::GetUnorderedAccessView(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    return Get(DescriptorViewSource::Kind::kUnorderedAccess, resource, desc);
}

void DescriptorViewCache::Age()
{
    if (m_source == nullptr)
        return;
    for (Map& map : m_maps) {
        for (auto it = map.begin(); it != map.end();) {
            if (m_frame < it->second.lastUsed + kKeptFrames) {
                ++it;
                continue;
            }
            // Only indices that name one of the four CPU heaps go back to a pool.
            if ((it->second.index >> 28) >= 0 && (it->second.index >> 28) <= 3)
                m_source->FreeView(it->second.index);
            it = map.erase(it);
        }
    }
    ++m_frame;
}

void DescriptorViewCache::Clear()
{
    for (Map& map : m_maps) {
        if (m_source != nullptr)
            for (auto& [hash, entry] : map)
                if ((entry.index >> 28) >= 0 && (entry.index >> 28) <= 3)
                    m_source->FreeView(entry.index);
        map.clear();
    }
}

size_t DescriptorViewCache::EntryCount() const
{
    size_t count = 0;
    for (const Map& map : m_maps)
        count += map.size();
    return count;
}
