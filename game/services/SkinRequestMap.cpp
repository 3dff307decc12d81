#include "game/services/SkinRequestMap.h"

#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"

namespace {

ResourceRequestSet* MakeKindFourRequest()
{
    return g_resourceRequestList != nullptr ? g_resourceRequestList->CreateKindRequest(4) : nullptr;
}

SkinRequestMap::RequestMaker g_skinRequestMaker = &MakeKindFourRequest;

}  // namespace

void SkinRequestMap::SetRequestMaker(RequestMaker maker)
{
    g_skinRequestMaker = maker != nullptr ? maker : &MakeKindFourRequest;
}

SkinRequestMap::~SkinRequestMap()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.request != nullptr)
            entry.request->Release();
    }
}

bool SkinRequestMap::Acquire(const SkinKey& key)
{
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        ++found->second.count;
        return false;
    }
    Entry entry;
    entry.request = CreateRequest(key);
    entry.count = 1;
    entry.lastKeyWord = key.modelSubId;
    m_entries.emplace(key, entry);
    return true;
}

bool SkinRequestMap::Release(const SkinKey& key, bool force)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    if (!force && found->second.count > 1) {
        --found->second.count;
        return false;
    }
    ReleaseRequest(key);
    ResourceRequestSet* request = found->second.request;
    m_entries.erase(found);
    if (request != nullptr)
        request->Release();
    return true;
}

void SkinRequestMap::ReleaseAll()
{
    while (!m_entries.empty())
        Release(m_entries.begin()->first, true);
}

ResourceRequestSet* SkinRequestMap::CreateRequest(const SkinKey& key)
{
    ResourceRequestSet* request = g_skinRequestMaker();
    if (request == nullptr)
        return nullptr;
    request->SetAdding(true);
    for (SkinListener* listener : *m_listeners)
        listener->PrepareSkin(key, request);
    request->SetAdding(false);
    if (request->GetCount() == 0) {
        request->Release();
        return nullptr;
    }
    return request;
}

void SkinRequestMap::ReleaseRequest(const SkinKey& key)
{
    for (SkinListener* listener : *m_listeners)
        listener->ReleaseSkin(key);
}

bool SkinRequestMap::IsRequestReady(const SkinKey& key)
{
    for (SkinListener* listener : *m_listeners) {
        if (!listener->IsSkinLoaded(key))
            return false;
    }
    return true;
}

const SkinRequestMap::Entry* SkinRequestMap::Find(const SkinKey& key) const
{
    auto found = m_entries.find(key);
    return found != m_entries.end() ? &found->second : nullptr;
}

bool SkinRequestMap::AreAllLoaded() const
{
    for (const auto& [key, entry] : m_entries) {
        if (entry.request != nullptr && !entry.request->AreAllLoaded())
            return false;
    }
    return true;
}
