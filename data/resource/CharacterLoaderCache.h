#pragma once
// CharacterLoaderCache: one CharacterResourceLoader record per character resource key, so that a
// character's file plan is built once and found again for later characters of the same key. One
// instance, created by the world-system builder and reached through g_characterLoaderCache from
// then until the builder's destroy pass. Takes no lock: main thread only.
#include <map>

#include "data/resource/CharacterResourceKey.h"
#include "data/resource/CharacterResourceLoader.h"
#include "game/world/WorldObject.h"

class CharacterLoaderCache : public WorldObject<CharacterLoaderCache> {
public:
    CharacterLoaderCache() = default;
    ~CharacterLoaderCache() override;

    // The record stored under exactly `key`; otherwise, when the key's option is not 0 and
    // `allowFallback` is set, the record of the same id and variant with option 0; otherwise null.
    const CharacterResourceLoader* Find(const CharacterResourceKey& key, bool allowFallback) const;
    // The stored record of `key`; a copy of `record` is stored first when the key is absent.
    const CharacterResourceLoader* FindOrInsert(const CharacterResourceKey& key,
                                                const CharacterResourceLoader& record);
    // Erases every record; the world system's shutdown.
    void Clear() { m_records.clear(); }
    void Shutdown() override { Clear(); }

private:
    std::map<CharacterResourceKey, CharacterResourceLoader> m_records;
};

extern CharacterLoaderCache* g_characterLoaderCache;
