#include "gpu/names/ShaderNameTable.h"

#include "gpu/names/Fnv1Hash.h"

#include <new>

uint32_t ShaderNameTable::Hash(std::string_view name)
{
    return Fnv1Hash32(name.data(), name.size());
}

bool ShaderNameTable::Initialize(uint16_t capacity)
{
    host::CriticalSectionScope lock(m_lock);
    try {
        m_names.assign(capacity, std::string());
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_count = 0;
    m_capacity = capacity;
    m_byHash.clear();
    return true;
}

uint16_t ShaderNameTable::GetId(std::string_view name)
{
    const uint32_t hash = Hash(name);
    host::CriticalSectionScope lock(m_lock);
    const auto range = m_byHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (m_names[it->second] == name)
            return it->second;
    if (m_count >= m_capacity)
        return kNoId;
    const uint16_t id = m_count;
    m_names[id].assign(name);
    m_byHash.emplace(hash, id);
    ++m_count;
    return id;
}

void ShaderNameTable::Clear()
{
    host::CriticalSectionScope lock(m_lock);
    m_names.clear();
    m_names.shrink_to_fit();
    m_byHash.clear();
    m_count = 0;
    m_capacity = 0;
}
