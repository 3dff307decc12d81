#include "data/resource/ResourceRequest.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestListener.h"

TORVALE_DEFINE_RUNTIME_TYPE(ResourceRequest, RefCountedObject);

ResourceRequest::ResourceRequest(uint8_t kind) : m_kind(kind) {}

ResourceRequest::~ResourceRequest()
{
    // A request always leaves the open list before it goes (the list holds a reference while it
    // is listed); this covers one destroyed without its final release.
    if (IsLinked()) {
        if (g_resourceRequestList != nullptr) {
            g_resourceRequestList->Remove(this);
        } else {
            previous->next = next;
            next->previous = previous;
        }
    }
    if (m_resource != nullptr) {
        m_resource->Release();
    }
}

void ResourceRequest::SetResource(Resource* resource)
{
    if (resource != nullptr) {
        resource->AddRef();
    }
    if (m_resource != nullptr) {
        m_resource->Release();
    }
    m_resource = resource;
    m_count = 1;
}

uint64_t ResourceRequest::GetCount() const
{
    return m_count;
}

Resource* ResourceRequest::GetResource(uint64_t index) const
{
    if (index >= m_count || m_resource == nullptr) {
        return nullptr;
    }
    m_resource->AddRef();
    return m_resource;
}

void ResourceRequest::ReloadAll()
{
    if (m_resource != nullptr) {
        m_resource->Reload(nullptr, 0);
    }
}

bool ResourceRequest::AreAllLoaded()
{
    return m_resource == nullptr || m_resource->GetLoadState() == Resource::kLoadFinished;
}

bool ResourceRequest::DropIfFailed(Resource*& slot)
{
    if (slot == nullptr) {
        return false;
    }
    const int32_t state = slot->GetResultState();
    if (state != Resource::kResultFailed && state != Resource::kResultCancelled) {
        return false;
    }
    slot->Release();
    slot = nullptr;
    return true;
}

void ResourceRequest::DropFailed()
{
    if (DropIfFailed(m_resource)) {
        MarkFailures();
    }
}

void ResourceRequest::OnFinalRelease()
{
    if (IsLinked() && g_resourceRequestList != nullptr) {
        g_resourceRequestList->Remove(this);
    }
    if (m_owned && g_resourceRequestList != nullptr) {
        g_resourceRequestList->NotifyReleased(this);
    }
    if (m_listener != nullptr) {
        m_listener->OnRequestReleased(this);
    }
}
