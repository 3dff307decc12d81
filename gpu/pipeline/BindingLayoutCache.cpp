#include "gpu/pipeline/BindingLayoutCache.h"

#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/BindingLayout.h"

#include <cstring>

BindingLayoutCache::~BindingLayoutCache()
{
    Clear();
}

uint32_t BindingLayoutCache::Hash(const void* description, const uint32_t* slotWords)
{
    uint32_t hash = Fnv1Hash32(description, BindingLayout::kDescriptionBytes);
    uint32_t countWord;
    std::memcpy(&countWord, static_cast<const uint8_t*>(description) + BindingLayout::kCountWordOffset, 4);
    const BindingCounts counts = BindingCounts::FromWord(countWord);
    const uint32_t hashed = counts.constantBuffers + counts.textures + counts.samplers;
    if (hashed != 0 && slotWords != nullptr)
        hash = Fnv1Hash32(slotWords, 4 * hashed, hash);
    return hash;
}

BindingLayout* BindingLayoutCache::Acquire(const void* description, const uint32_t* slotWords)
{
    uint32_t countWord;
    std::memcpy(&countWord, static_cast<const uint8_t*>(description) + BindingLayout::kCountWordOffset, 4);
    const uint32_t words = BindingCounts::FromWord(countWord).SlotWords();
    if (words != 0 && slotWords == nullptr)
        return nullptr;
    const uint32_t hash = Hash(description, slotWords);

    std::lock_guard lock(m_mutex);
    auto [first, last] = m_byHash.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        BindingLayout* layout = m_layouts[it->second];
        if (std::memcmp(layout->Description(), description, BindingLayout::kDescriptionBytes) == 0 &&
            (words == 0 || std::memcmp(layout->SlotWords(), slotWords, 4 * words) == 0)) {
            layout->AddRef();
            return layout;
        }
    }
    BindingLayout* layout = NewGpuObject<BindingLayout>();
    if (layout == nullptr)
        return nullptr;
    if (!layout->Initialize(description, slotWords)) {
        layout->Release();
        return nullptr;
    }
    layout->AddRef();  // the cache's reference
    m_layouts.push_back(layout);
    m_byHash.emplace(hash, static_cast<uint32_t>(m_layouts.size() - 1));
    GpuObject::AddToLiveList(layout);
    return layout;
}

void BindingLayoutCache::RebuildMap()
{
    m_byHash.clear();
    for (uint32_t i = 0; i < m_layouts.size(); ++i)
        m_byHash.emplace(Hash(m_layouts[i]->Description(), m_layouts[i]->SlotWords()), i);
}

uint32_t BindingLayoutCache::Purge()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    uint32_t released = 0;
    std::vector<BindingLayout*> kept;
    kept.reserve(m_layouts.size());
    for (BindingLayout* layout : m_layouts) {
        if (layout->ReferenceCount() == 1) {
            layout->Release();
            ++released;
        } else {
            kept.push_back(layout);
        }
    }
    if (released != 0) {
        m_layouts.swap(kept);
        RebuildMap();
    }
    return released;
}

void BindingLayoutCache::Clear()
{
    std::lock_guard lock(m_mutex);
    for (BindingLayout* layout : m_layouts)
        layout->Release();
    m_layouts.clear();
    m_byHash.clear();
}

uint32_t BindingLayoutCache::EntryCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<uint32_t>(m_layouts.size());
}
