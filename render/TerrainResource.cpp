#include "render/TerrainResource.h"

#include <new>

#include "data/resource/ResourceMemory.h"

TerrainResource::~TerrainResource()
{
    for (CacheEntry& entry : m_cache) {
        FreeCacheBlock(entry);
    }
}

bool TerrainResource::LookupCell(Layer layer, const uint16_t*, float heights[4], uint32_t* attribute) const
{
    const float lowest = ranges[layer == kSecond ? 1 : 0][0];
    for (int i = 0; i < 4; ++i) {
        heights[i] = lowest;
    }
    *attribute = 0;
    return false;
}

const uint8_t* TerrainResource::GetBlockRecord(int64_t index) const
{
    const int64_t count = static_cast<int64_t>(m_blockRecords.size() / kBlockRecordSize);
    if (index < 0 || index >= count) {
        return nullptr;
    }
    return m_blockRecords.data() + index * kBlockRecordSize;
}

bool TerrainResource::SetCacheEntry(uint32_t index, void* block, int32_t countdown)
{
    if (index >= kCacheEntryCount) {
        return false;
    }
    CacheEntry& entry = m_cache[index];
    FreeCacheBlock(entry);
    entry.block = block;
    entry.countdown = countdown & 0x7FFFFFFF;
    m_cacheBlocks += block != nullptr ? 1u : 0u;
    return true;
}

void TerrainResource::ExpireCache(float frameSeconds)
{
    if (!(frameSeconds > 0.0f)) {
        return;
    }
    // A frame of more than about 24 days expires everything.
    const float ticks = frameSeconds * 1024.0f;
    const int32_t step = ticks < 2147483520.0f ? static_cast<int32_t>(ticks) : 0x7FFFFFFF;
    for (CacheEntry& entry : m_cache) {
        if (entry.block == nullptr) {
            continue;
        }
        entry.countdown -= step;
        if (entry.countdown <= 0) {
            FreeCacheBlock(entry);
        }
    }
}

void TerrainResource::FreeCacheBlock(CacheEntry& entry)
{
    if (entry.block == nullptr) {
        return;
    }
    FreeResourceMemory(GetDataAllocator(), entry.block);
    entry.block = nullptr;
    entry.countdown = 0;
    --m_cacheBlocks;
}

Resource* TerrainResource::Create(void*, void*)
{
    return new (std::nothrow) TerrainResource();
}
