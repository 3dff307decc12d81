#pragma once
// CharacterLoaderCache: one CharacterFileSet per character resource key, so that a character's
// files are resolved from the data tables once and found again for later characters of the same
// key (and named the same when the character binds them). One instance, created by the
// world-system builder and reached through g_characterLoaderCache from then until the builder's
// destroy pass. Takes no lock: main thread only.
#include <map>

#include "data/resource/CharacterFileSet.h"
#include "data/resource/CharacterResourceKey.h"
#include "game/world/WorldObject.h"

class CharacterLoaderCache : public WorldObject<CharacterLoaderCache> {
public:
    CharacterLoaderCache() = default;
    ~CharacterLoaderCache() override;

    // The set stored under exactly `key`; otherwise, when the key's option is not 0 and
    // `allowFallback` is set, the set of the same origin id and override with option 0;
    // otherwise null.
    const CharacterFileSet* Find(const CharacterResourceKey& key, bool allowFallback) const;
    // The stored set of `key`; a copy of `set` is stored first when the key is absent.
    const CharacterFileSet* FindOrInsert(const CharacterResourceKey& key, const CharacterFileSet& set);
    // Erases the set stored under exactly `key`; false when there is none.
    bool Erase(const CharacterResourceKey& key) { return m_sets.erase(key) != 0; }
    size_t GetCount() const { return m_sets.size(); }
    // Erases every set; the world system's shutdown.
    void Clear() { m_sets.clear(); }
    void Shutdown() override { Clear(); }

private:
    std::map<CharacterResourceKey, CharacterFileSet> m_sets;
};

extern CharacterLoaderCache* g_characterLoaderCache;
