#include "data/resource/ResourceRequestList.h"

#include <algorithm>
#include <new>

#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequestListener.h"
#include "data/resource/ResourceRequestSet.h"

ResourceRequestList* g_resourceRequestList = nullptr;

ResourceRequestList::ResourceRequestList() = default;

ResourceRequestList::~ResourceRequestList()
{
    Shutdown();
    g_resourceRequestList = nullptr;
}

void ResourceRequestList::Unlink(ResourceRequest* request)
{
    request->previous->next = request->next;
    request->next->previous = request->previous;
    request->previous = request->next = request;
}

bool ResourceRequestList::Open(ResourceRequest* request)
{
    host::CriticalSectionScope scope(m_lock);
    if (m_shuttingDown) {
        return false;
    }
    request->m_owned = true;
    request->AddRef();  // the list's reference, let go when the request completes
    request->next = &m_head;
    request->previous = m_head.previous;
    m_head.previous->next = request;
    m_head.previous = request;
    return true;
}

bool ResourceRequestList::Remove(ResourceRequest* request)
{
    host::CriticalSectionScope scope(m_lock);
    if (request == nullptr || !request->IsLinked()) {
        return false;
    }
    Unlink(request);
    return true;
}

ResourceRequest* ResourceRequestList::Request(const ResourceRequestPath* paths, uint64_t count, uint8_t kind)
{
    if (m_shuttingDown) {
        return nullptr;
    }
    auto* request = new (std::nothrow) ResourceRequest(kind);
    if (request == nullptr) {
        return nullptr;
    }
    ResourceManager* manager = ResourceManager::Get();
    bool first = true;
    for (uint64_t i = 0; i < count; ++i) {
        const ResourceRequestPath& entry = paths[i];
        if (entry.path == nullptr || entry.path->IsEmpty()) {
            continue;
        }
        Resource* resource = nullptr;
        if (manager != nullptr) {
            const ResourceFactory parameters = entry.parameters != nullptr ? *entry.parameters : ResourceFactory{};
            resource = manager->Load(entry.path->Text(), HashResourcePath(entry.path->Text()), false, parameters,
                                     entry.userData);
        }
        if (first) {
            request->SetResource(resource);
            first = false;
        }
        if (resource != nullptr) {
            resource->Release();
        }
    }
    if (!Open(request)) {
        request->Release();
        return nullptr;
    }
    return request;
}

ResourceRequestSet* ResourceRequestList::CreateKindRequest(uint8_t kind)
{
    if (m_shuttingDown) {
        return nullptr;
    }
    auto* request = new (std::nothrow) ResourceRequestSet(kind);
    if (request != nullptr && !Open(request)) {
        request->Release();
        return nullptr;
    }
    return request;
}

void ResourceRequestList::AddListener(ResourceRequestListener* listener)
{
    if (listener != nullptr) {
        m_listeners.push_back(listener);
    }
}

void ResourceRequestList::RemoveListener(ResourceRequestListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ResourceRequestList::NotifyCompleted(ResourceRequest* request)
{
    // By position: a listener may register another while it is told.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        m_listeners[i]->OnRequestCompleted(request);
    }
}

void ResourceRequestList::NotifyReleased(ResourceRequest* request)
{
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        m_listeners[i]->OnRequestReleased(request);
    }
}

void ResourceRequestList::CompleteReady()
{
    std::vector<ResourceRequest*> ready;
    {
        host::CriticalSectionScope scope(m_lock);
        for (ResourceRequestLink* link = m_head.next; link != &m_head;) {
            auto* request = static_cast<ResourceRequest*>(link);
            link = link->next;
            if (request->AreAllLoaded()) {
                Unlink(request);
                ready.push_back(request);
            }
        }
    }
    // Outside the lock: the announcements may make or release requests.
    for (ResourceRequest* request : ready) {
        request->m_complete = 1;
        request->DropFailed();
        NotifyCompleted(request);
        if (request->m_listener != nullptr) {
            request->m_listener->OnRequestCompleted(request);
        }
        request->OnCompleted();
        request->Release();
    }
}

void ResourceRequestList::Shutdown()
{
    std::vector<ResourceRequest*> open;
    {
        // Refused under the lock: Open reads the flag there, from any thread.
        host::CriticalSectionScope scope(m_lock);
        m_shuttingDown = true;
        while (m_head.next != &m_head) {
            auto* request = static_cast<ResourceRequest*>(m_head.next);
            Unlink(request);
            open.push_back(request);
        }
    }
    for (ResourceRequest* request : open) {
        request->Release();
    }
}

uint32_t ResourceRequestList::Count() const
{
    host::CriticalSectionScope scope(m_lock);
    uint32_t count = 0;
    for (const ResourceRequestLink* link = m_head.next; link != &m_head; link = link->next) {
        ++count;
    }
    return count;
}
