#include "data/resource/CharacterLoaderCache.h"

CharacterLoaderCache* g_characterLoaderCache = nullptr;

CharacterLoaderCache::~CharacterLoaderCache()
{
    g_characterLoaderCache = nullptr;
}

const CharacterResourceLoader* CharacterLoaderCache::Find(const CharacterResourceKey& key,
                                                          bool allowFallback) const
{
    auto it = m_records.find(key);
    if (it != m_records.end()) {
        return &it->second;
    }
    if (key.option != 0 && allowFallback) {
        it = m_records.find(CharacterResourceKey{key.originId, key.variant, 0});
        if (it != m_records.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const CharacterResourceLoader* CharacterLoaderCache::FindOrInsert(const CharacterResourceKey& key,
                                                                  const CharacterResourceLoader& record)
{
    return &m_records.try_emplace(key, record).first->second;
}
