#include "vfx/EffectRequest.h"

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "platform/core/RefCountedObject.h"

namespace effect_request {

// The resource of `path` into `slot`, releasing what the slot held.
bool LoadResourceInto(Resource** slot, const char* path)
{
    ResourceManager* resources = ResourceManager::Get();
    if (path == nullptr || path[0] == '\0' || resources == nullptr) {
        return false;
    }
    Resource* loaded = resources->Load(path, HashResourcePath(path), false);
    if (loaded == nullptr) {
        return false;
    }
    AssignCounted(*slot, loaded);
    loaded->Release();
    return true;
}

}  // namespace effect_request

EffectRequest::~EffectRequest()
{
    if (m_resource != nullptr) {
        m_resource->Release();
    }
    if (m_second != nullptr) {
        m_second->Release();
    }
}

bool EffectRequest::LoadResource(const char* path)
{
    return effect_request::LoadResourceInto(&m_resource, path);
}

bool EffectRequest::LoadSecondResource(const char* path)
{
    return effect_request::LoadResourceInto(&m_second, path);
}

void EffectRequest::SetResource(Resource* resource)
{
    AssignCounted(m_resource, resource);
}

void EffectRequest::SetSecondResource(Resource* resource)
{
    AssignCounted(m_second, resource);
}
