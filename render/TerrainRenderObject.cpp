#include "render/TerrainRenderObject.h"

#include "render/TerrainResource.h"

TerrainRenderObject::TerrainRenderObject(uint8_t subKind, TerrainResource* resource, SceneNode* node, bool flag)
    : m_subKind(subKind), m_resource(resource), m_node(node), m_flag(flag)
{
    m_resource->AddRef();
}

TerrainRenderObject::~TerrainRenderObject()
{
    m_resource->Release();
}
