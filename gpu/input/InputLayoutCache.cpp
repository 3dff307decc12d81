#include "gpu/input/InputLayoutCache.h"

#include "gpu/names/Fnv1Hash.h"

#include <cstring>

InputLayoutCache::~InputLayoutCache()
{
    Clear();
}

uint32_t InputLayoutCache::Hash(const VertexElement* elements, uint32_t count)
{
    return Fnv1Hash32(elements, size_t{count} * sizeof(VertexElement));
}

InputLayout* InputLayoutCache::Acquire(const VertexElement* elements, uint32_t count)
{
    if (elements == nullptr || count == 0 || count > InputLayout::kMaxElements)
        return nullptr;
    const uint32_t hash = Hash(elements, count);
    host::CriticalSectionScope lock(m_lock);
    const auto range = m_byHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        InputLayout* layout = m_layouts[it->second];
        if (layout->Elements().size() == count &&
            std::memcmp(layout->Elements().data(), elements, size_t{count} * sizeof(VertexElement)) == 0) {
            layout->AddRef();
            return layout;
        }
    }
    InputLayout* layout = NewGpuObject<InputLayout>(elements, count, &m_buildLock);
    if (layout == nullptr)
        return nullptr;
    // The cache keeps the first reference; the caller gets a second.
    m_layouts.push_back(layout);
    m_byHash.emplace(hash, static_cast<uint32_t>(m_layouts.size() - 1));
    GpuObject::AddToLiveList(layout);
    layout->AddRef();
    return layout;
}

void InputLayoutCache::RebuildIndex()
{
    m_byHash.clear();
    for (uint32_t i = 0; i < m_layouts.size(); ++i)
        m_byHash.emplace(Hash(m_layouts[i]->Elements().data(), static_cast<uint32_t>(m_layouts[i]->Elements().size())), i);
}

uint32_t InputLayoutCache::Purge(uint32_t visits)
{
    host::CriticalSectionScope lock(m_lock);
    uint32_t released = 0;
    for (uint32_t visit = 0; visit < visits && !m_layouts.empty(); ++visit) {
        if (m_cursor >= m_layouts.size())
            m_cursor = 0;
        InputLayout* layout = m_layouts[m_cursor];
        if (layout->ReferenceCount() == 1) {
            m_layouts[m_cursor] = m_layouts.back();
            m_layouts.pop_back();
            layout->Release();
            ++released;
        } else {
            ++m_cursor;
        }
    }
    if (released != 0)
        RebuildIndex();
    return released;
}

void InputLayoutCache::Clear()
{
    host::CriticalSectionScope lock(m_lock);
    for (InputLayout* layout : m_layouts)
        layout->Release();
    m_layouts.clear();
    m_byHash.clear();
    m_cursor = 0;
}

uint32_t InputLayoutCache::Count()
{
    host::CriticalSectionScope lock(m_lock);
    return static_cast<uint32_t>(m_layouts.size());
}
