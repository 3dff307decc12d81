#pragma once
// InputLayoutCache: the device's one shared InputLayout per distinct element list. Holds one
// reference of every layout it made; the mid-frame purge releases layouts only the cache still
// holds. Acquire and the purge take the cache's lock; building native elements takes a second
// lock, so two threads never build the same array twice.
#include "gpu/input/InputLayout.h"
#include "host/sync/CriticalSection.h"

#include <cstdint>
#include <map>
#include <vector>

class InputLayoutCache {
public:
    InputLayoutCache() = default;
    ~InputLayoutCache();
    InputLayoutCache(const InputLayoutCache&) = delete;
    InputLayoutCache& operator=(const InputLayoutCache&) = delete;

    // The layout of the list with one reference for the caller; null for a null list, no
    // elements or more than 32, or when memory is short.
    InputLayout* Acquire(const VertexElement* elements, uint32_t count);
    // Visits up to `visits` layouts from the rotating cursor and releases those only the cache
    // holds; answers how many it released.
    uint32_t Purge(uint32_t visits);
    // Releases every layout (device shutdown).
    void Clear();

    uint32_t Count();
    static uint32_t Hash(const VertexElement* elements, uint32_t count);

private:
    void RebuildIndex();

    host::CriticalSection m_lock;
    host::CriticalSection m_buildLock;
    std::vector<InputLayout*> m_layouts;
    std::multimap<uint32_t, uint32_t> m_byHash;
    uint32_t m_cursor = 0;
};
