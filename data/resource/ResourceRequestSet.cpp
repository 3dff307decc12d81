#include "data/resource/ResourceRequestSet.h"

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"

TORVALE_DEFINE_RUNTIME_TYPE(ResourceRequestSet, ResourceRequest);

ResourceRequestSet::~ResourceRequestSet()
{
    for (Resource* resource : m_resources) {
        if (resource != nullptr) {
            resource->Release();
        }
    }
}

void ResourceRequestSet::AddPath(const char* path, const ResourceFactory& parameters, void* userData)
{
    Resource* resource = nullptr;
    if (path != nullptr && path[0] != '\0' && ResourceManager::Get() != nullptr) {
        resource = ResourceManager::Get()->Load(path, HashResourcePath(path), false, parameters, userData);
    }
    // The load's reference becomes the set's.
    m_resources.push_back(resource);
    m_checked = 0;
}

void ResourceRequestSet::AddResource(Resource* resource)
{
    if (resource != nullptr) {
        resource->AddRef();
    }
    m_resources.push_back(resource);
    m_checked = 0;
}

Resource* ResourceRequestSet::GetResource(uint64_t index) const
{
    if (index >= m_resources.size() || m_resources[index] == nullptr) {
        return nullptr;
    }
    m_resources[index]->AddRef();
    return m_resources[index];
}

void ResourceRequestSet::ReloadAll()
{
    for (Resource* resource : m_resources) {
        if (resource != nullptr) {
            resource->Reload(nullptr, 0);
        }
    }
}

bool ResourceRequestSet::AreAllLoaded()
{
    if (m_adding != 0) {
        return false;
    }
    // Starts again at the last entry that passed: the ones before it stay finished.
    for (uint64_t i = m_checked; i < m_resources.size(); ++i) {
        const Resource* resource = m_resources[i];
        if (resource != nullptr && resource->GetLoadState() != Resource::kLoadFinished) {
            return false;
        }
        m_checked = i;
    }
    return true;
}

void ResourceRequestSet::DropFailed()
{
    bool dropped = false;
    for (Resource*& resource : m_resources) {
        dropped = DropIfFailed(resource) || dropped;
    }
    if (dropped) {
        MarkFailures();
    }
}
