#include "entity/core/CharacterResourceCache.h"

#include "data/resource/ResourceRequestSet.h"
#include "entity/core/EntityManager.h"

CharacterResourceCache::~CharacterResourceCache()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.request != nullptr) {
            entry.request->Release();
        }
    }
}

bool CharacterResourceCache::Acquire(const CharacterResourceKey& key)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        ++it->second.count;
        return false;
    }
    m_entries.emplace(key, Entry{Create(key), 1});
    return true;
}

bool CharacterResourceCache::IsLoaded(const CharacterResourceKey& key, bool callOnMissing)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (callOnMissing) {
            OnMissing(key);
        }
        return false;
    }
    if (it->second.request != nullptr && !it->second.request->IsComplete()) {
        return false;
    }
    return IsReady(key);
}

bool CharacterResourceCache::Release(const CharacterResourceKey& key, bool force)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return false;
    }
    if (!force && --it->second.count > 0) {
        return false;
    }
    ResourceRequestSet* request = it->second.request;
    OnReleased(key, request);
    // OnReleased may have touched the map; look the key up again.
    m_entries.erase(key);
    if (request != nullptr) {
        request->Release();
    }
    return true;
}

void CharacterResourceCache::ReleaseAll()
{
    while (!m_entries.empty()) {
        Release(m_entries.begin()->first, true);
    }
}

uint32_t CharacterResourceCache::GetReferenceCount(const CharacterResourceKey& key) const
{
    auto it = m_entries.find(key);
    return it != m_entries.end() ? it->second.count : 0;
}

ResourceRequestSet* CharacterResourceCache::FindRequest(const CharacterResourceKey& key) const
{
    auto it = m_entries.find(key);
    return it != m_entries.end() ? it->second.request : nullptr;
}

bool CharacterResourceCache::IsReady(const CharacterResourceKey&)
{
    return true;
}

void CharacterResourceRef::Assign(const CharacterResourceKey& key)
{
    Release();
    if (key.originId == 0 || g_entityManager == nullptr) {
        return;
    }
    g_entityManager->GetCharacterResourceCache().Acquire(key);
    m_key = key;
}

void CharacterResourceRef::Release()
{
    if (m_key.originId != 0 && g_entityManager != nullptr) {
        g_entityManager->GetCharacterResourceCache().Release(m_key, false);
    }
    m_key = CharacterResourceKey();
}

bool CharacterResourceRef::IsReady() const
{
    if (m_key.originId == 0) {
        return true;
    }
    return g_entityManager != nullptr && g_entityManager->GetCharacterResourceCache().IsLoaded(m_key, false);
}
