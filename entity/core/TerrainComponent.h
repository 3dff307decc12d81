#pragma once
// TerrainComponent (component type 24): the terrain of a placed terrain entity: its render object
// (made once by Setup and released at shutdown) and, through the entity's attached-object
// component, the height-field queries of its ground layer (collision filter row 11) and its second
// layer (row 5), each reading the terrain resource through its own height-sample source. The
// second layer's query takes part in collision only while all three terrain conditions hold
// (TerrainComponentManager::SetCondition). Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "render/TerrainHeightSources.h"
#include "render/TerrainRenderObject.h"

class AttachedObjectComponent;
class DeferredBody;
class SceneNode;
class TerrainResource;

class TerrainComponent final : public TypedComponent<TerrainComponent> {
public:
    static constexpr uint32_t kGroundFilterRow = 11;
    static constexpr uint32_t kSecondFilterRow = 5;

    TerrainComponent() = default;
    ~TerrainComponent() override;
    TerrainComponent(const TerrainComponent&) = delete;
    TerrainComponent& operator=(const TerrainComponent&) = delete;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // The render object of the resource under `node` (null: the entity's own render node), and the
    // height-field queries the resource's flag bits 6 and 7 ask for when the entity has an
    // attached-object component; null (and nothing made) without a resource or when the render
    // object cannot be allocated, or when the component has one already.
    TerrainRenderObject* Setup(TerrainResource* resource, SceneNode* node);

    // Frame phases: the render object learns the streaming focus and radius; the resource's detail
    // cache counts down by the frame's seconds.
    void UpdateStreaming(const Vector3& focus, float radius);
    void ExpireCache(float frameSeconds);

    // The sibling whose queries carry the height fields (found at Initialize).
    void SetAttachedObjects(AttachedObjectComponent* attached) { m_attached = attached; }
    TerrainRenderObject* GetRenderObject() const { return m_render; }
    DeferredBody* GetGroundQuery() const { return m_groundQuery; }
    DeferredBody* GetSecondQuery() const { return m_secondQuery; }
    const GroundHeightSource& GetGroundSource() const { return m_groundSource; }
    const SecondHeightSource& GetSecondSource() const { return m_secondSource; }

private:
    DeferredBody* MakeHeightField(HeightSampleSource* source, const TerrainResource& resource, uint32_t filterRow);

    TerrainRenderObject* m_render = nullptr;
    GroundHeightSource m_groundSource;
    SecondHeightSource m_secondSource;
    DeferredBody* m_groundQuery = nullptr;
    DeferredBody* m_secondQuery = nullptr;
    AttachedObjectComponent* m_attached = nullptr;
};
