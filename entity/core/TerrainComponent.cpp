#include "entity/core/TerrainComponent.h"

#include <new>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "physics/CollisionFilter.h"
#include "physics/DeferredBody.h"
#include "physics/ShapeDesc.h"
#include "render/TerrainResource.h"

TerrainComponent::~TerrainComponent()
{
    delete m_render;
}

bool TerrainComponent::Initialize(const ComponentBuildContext& context)
{
    m_attached = context.entity != nullptr ? context.entity->Get<AttachedObjectComponent>() : nullptr;
    return true;
}

TerrainRenderObject* TerrainComponent::Setup(TerrainResource* resource, SceneNode* node)
{
    if (resource == nullptr || m_render != nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint8_t subKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    const bool flag = entity != nullptr && entity->HasFlag(kEntityFlag0);
    SceneNode* parent = node != nullptr ? node : (entity != nullptr ? entity->GetSceneNode() : nullptr);
    m_render = new (std::nothrow) TerrainRenderObject(subKind, resource, parent, flag);
    if (m_render == nullptr) {
        return nullptr;
    }
    if (m_attached != nullptr) {
        m_groundSource.SetResource(resource);
        m_secondSource.SetResource(resource);
        if ((resource->flags & TerrainResource::kGroundHeightField) != 0) {
            m_groundQuery = MakeHeightField(&m_groundSource, *resource, kGroundFilterRow);
        }
        if ((resource->flags & TerrainResource::kSecondHeightField) != 0) {
            m_secondQuery = MakeHeightField(&m_secondSource, *resource, kSecondFilterRow);
        }
    }
    m_render->hadAttachedObjects = m_attached != nullptr;
    return m_render;
}

DeferredBody* TerrainComponent::MakeHeightField(HeightSampleSource* source, const TerrainResource& resource,
                                                uint32_t filterRow)
{
    const float size = static_cast<float>(resource.extent);
    const float point[3] = {size, 0.0f, size};
    ShapeDesc shape;
    shape.SetHeightField(point, 0.5f, source);
    ShapeChildProperties properties;
    CollisionFilter::FromTable(properties.filter, filterRow);
    return m_attached->CreateQuery(shape, properties);
}

void TerrainComponent::UpdateStreaming(const Vector3& focus, float radius)
{
    if (m_render != nullptr) {
        m_render->SetStreamingFocus(focus, radius);
    }
}

void TerrainComponent::ExpireCache(float frameSeconds)
{
    if (m_render != nullptr) {
        m_render->GetResource()->ExpireCache(frameSeconds);
    }
}

void TerrainComponent::Shutdown(Entity*)
{
    delete m_render;
    m_render = nullptr;
    if (m_attached != nullptr) {
        // A query the attached-object component no longer lists is left alone there.
        for (DeferredBody* query : {m_groundQuery, m_secondQuery}) {
            if (query != nullptr) {
                m_attached->RemoveQuery(query);
            }
        }
    }
    m_groundQuery = nullptr;
    m_secondQuery = nullptr;
    m_groundSource.SetResource(nullptr);
    m_secondSource.SetResource(nullptr);
}
