#pragma once
// BindingLayoutCache: hands out one shared BindingLayout per distinct description and slot-word
// list. Owned by the device; the cache holds one reference of each layout it made. Acquire may be
// called from any thread (one lock); the mid-frame purge drops the layouts only the cache holds.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

class BindingLayout;

class BindingLayoutCache {
public:
    BindingLayoutCache() = default;
    BindingLayoutCache(const BindingLayoutCache&) = delete;
    BindingLayoutCache& operator=(const BindingLayoutCache&) = delete;
    ~BindingLayoutCache();

    // The layout of the 56-byte `description` and its slot words (null allowed without slots),
    // with one reference for the caller; null when it cannot be built.
    BindingLayout* Acquire(const void* description, const uint32_t* slotWords);

    // Releases the layouts nobody but the cache holds, when the lock can be had at once; answers
    // how many went.
    uint32_t Purge();
    // Releases every layout (device shutdown).
    void Clear();

    uint32_t EntryCount() const;

    // The hash a description and its words are filed under: FNV-1 32 over the description and
    // the constant-buffer, texture and sampler words (unordered-access words are not hashed).
    static uint32_t Hash(const void* description, const uint32_t* slotWords);

private:
    void RebuildMap();

    mutable std::mutex m_mutex;
    std::vector<BindingLayout*> m_layouts;
    std::unordered_multimap<uint32_t, uint32_t> m_byHash;
};
