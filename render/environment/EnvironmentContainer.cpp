#include "render/environment/EnvironmentContainer.h"

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "render/environment/EnvironmentResources.h"

#include <string>

namespace {
std::string g_environmentTexturePath;
}  // namespace

void SetEnvironmentTexturePath(const char* path)
{
    g_environmentTexturePath = path != nullptr ? path : "";
}

const char* GetEnvironmentTexturePath()
{
    return g_environmentTexturePath.c_str();
}

bool EnvironmentContainer::Initialize()
{
    m_textureSeen = 0;
    if (g_environmentTexturePath.empty())
        return true;
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr)
        return false;
    const char* path = g_environmentTexturePath.c_str();
    m_texture = resources->Load(path, HashResourcePath(path), false);
    return m_texture != nullptr;
}

void EnvironmentContainer::Shutdown()
{
    if (m_texture != nullptr) {
        m_texture->Release();
        m_texture = nullptr;
    }
}
