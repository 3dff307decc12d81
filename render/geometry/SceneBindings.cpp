#include "render/geometry/SceneBindings.h"

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "render/geometry/SceneBindingResources.h"

#include <string>

namespace {
std::string g_sceneBindingPaths[2];
}  // namespace

void SetSceneBindingResourcePaths(const char* first, const char* second)
{
    g_sceneBindingPaths[0] = first != nullptr ? first : "";
    g_sceneBindingPaths[1] = second != nullptr ? second : "";
}

const char* GetSceneBindingResourcePath(unsigned index)
{
    return index < 2 ? g_sceneBindingPaths[index].c_str() : "";
}

bool SceneBindings::Initialize()
{
    m_ready = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        const std::string& path = g_sceneBindingPaths[i];
        if (path.empty())
            continue;
        ResourceManager* resources = ResourceManager::Get();
        m_resources[i] = resources != nullptr ? resources->Load(path.c_str(), HashResourcePath(path.c_str()), false) : nullptr;
        if (m_resources[i] == nullptr)
            return false;
    }
    return true;
}

void SceneBindings::Shutdown()
{
    for (Resource*& resource : m_resources) {
        if (resource != nullptr)
            resource->Release();
        resource = nullptr;
    }
    for (Resource*& texture : m_textures)
        texture = nullptr;
    m_ready = 0;
}

bool SceneBindings::CheckReady()
{
    if (m_ready != 0)
        return true;
    // A failed resource never counts as loaded: the renderer then stays not ready.
    for (const Resource* resource : m_resources)
        if (resource != nullptr && (resource->GetLoadState() != 1 || resource->GetResultState() != 1))
            return false;
    m_ready = 1;
    if (m_resources[0] != nullptr)
        BindTexture(0, m_resources[0]);
    return true;
}

void SceneBindings::BindTexture(uint32_t slot, Resource* texture)
{
    if (slot < kTextureSlots)
        m_textures[slot] = texture;
}
