#include "data/resource/CharacterLoaderCache.h"

CharacterLoaderCache* g_characterLoaderCache = nullptr;

CharacterLoaderCache::~CharacterLoaderCache()
{
    g_characterLoaderCache = nullptr;
}

const CharacterFileSet* CharacterLoaderCache::Find(const CharacterResourceKey& key, bool allowFallback) const
{
    auto it = m_sets.find(key);
    if (it != m_sets.end()) {
        return &it->second;
    }
    if (key.option != 0 && allowFallback) {
        it = m_sets.find(CharacterResourceKey{key.originId, key.timelineSetOverride, 0});
        if (it != m_sets.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const CharacterFileSet* CharacterLoaderCache::FindOrInsert(const CharacterResourceKey& key, const CharacterFileSet& set)
{
    return &m_sets.try_emplace(key, set).first->second;
}
