#include "data/resource/ResourceRequestList.h"

#include <new>

#include "data/resource/ResourceKindRequest.h"

ResourceRequestList* g_resourceRequestList = nullptr;

ResourceRequest::~ResourceRequest()
{
    // A listed request always sits in the live list: a list unlinks everything it still holds
    // before it goes.
    if (!IsLinked()) {
        return;
    }
    if (g_resourceRequestList != nullptr) {
        g_resourceRequestList->Remove(this);
    } else {
        m_previous->m_next = m_next;
        m_next->m_previous = m_previous;
    }
}

ResourceRequestList::ResourceRequestList() = default;

ResourceRequestList::~ResourceRequestList()
{
    host::CriticalSectionScope scope(m_lock);
    while (m_head.m_next != &m_head) {
        Unlink(m_head.m_next);
    }
    g_resourceRequestList = nullptr;
}

void ResourceRequestList::Unlink(ResourceRequest* request)
{
    request->m_previous->m_next = request->m_next;
    request->m_next->m_previous = request->m_previous;
    request->m_previous = request->m_next = request;
}

bool ResourceRequestList::Add(ResourceRequest* request)
{
    host::CriticalSectionScope scope(m_lock);
    if (m_closed || request == nullptr || request->IsLinked()) {
        return false;
    }
    request->m_next = &m_head;
    request->m_previous = m_head.m_previous;
    m_head.m_previous->m_next = request;
    m_head.m_previous = request;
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

void ResourceRequestList::Shutdown()
{
    // Closed under the lock: Add reads the flag there, from any thread.
    host::CriticalSectionScope scope(m_lock);
    m_closed = true;
    uint32_t position = 0;
    while (m_head.m_next != &m_head) {
        ResourceRequest* request = m_head.m_next;
        Unlink(request);
        request->Cancel(position++);
    }
}

void ResourceRequestList::NotifyFirst(uint32_t value)
{
    for (ResourceRequest* request = m_head.m_next; request != &m_head;) {
        ResourceRequest* next = request->m_next;
        request->NotifyFirst(value);
        request = next;
    }
}

void ResourceRequestList::NotifySecond(uint32_t value)
{
    for (ResourceRequest* request = m_head.m_next; request != &m_head;) {
        ResourceRequest* next = request->m_next;
        request->NotifySecond(value);
        request = next;
    }
}

uint32_t ResourceRequestList::Count() const
{
    uint32_t count = 0;
    for (const ResourceRequest* request = m_head.m_next; request != &m_head; request = request->m_next) {
        ++count;
    }
    return count;
}

ResourceKindRequest* ResourceRequestList::CreateKindRequest(uint32_t kind)
{
    if (m_closed) {
        return nullptr;
    }
    auto* request = new (std::nothrow) ResourceKindRequest(kind);
    if (request != nullptr && !Add(request)) {
        request->Release();
        return nullptr;
    }
    return request;
}
