#pragma once
// Render models built ahead of their entity: a character or placed object about to appear
// hands its loaded model resources to the entity manager's render model request list, which
// builds the render models on the game's workers; the entity's components later take them out
// and adopt them instead of building their own on the main thread.
//
// ModelResourceRenderSource is the request's source (it holds a reference to the resource);
// PreparedRenderModel is what the list hands back (it holds one reference to the render model
// until it is taken or dropped). Building runs on a game worker; taking and adopting on the
// main thread.
#include <cstdint>
#include <memory>

#include "entity/requests/RenderModelRequestList.h"

class ModelComponent;
class ModelResource;
class RenderModelComponent;
class SceneNode;

class ModelResourceRenderSource final : public RenderModelSource {
public:
    explicit ModelResourceRenderSource(ModelResource* resource);
    ~ModelResourceRenderSource() override;

    // A render model of the resource for the sub-kind, not yet under any node; null when the
    // graphics parameter manager is missing or its pool is spent.
    std::unique_ptr<RenderModel> BuildRenderModel(uint8_t subKind, bool attachToSkeleton) override;

private:
    ModelResource* m_resource;
};

class PreparedRenderModel final : public RenderModel {
public:
    // Takes over the caller's reference.
    explicit PreparedRenderModel(RenderModelComponent* model) : m_model(model) {}
    ~PreparedRenderModel() override;
    PreparedRenderModel(const PreparedRenderModel&) = delete;
    PreparedRenderModel& operator=(const PreparedRenderModel&) = delete;

    RenderModelComponent* Get() const { return m_model; }

private:
    RenderModelComponent* m_model;
};

// Queues a render model of the resource under (serial, index); false without a request list or
// a resource, or when the list refuses it.
bool RequestPreparedModel(uint32_t serial, uint32_t index, ModelResource* resource, uint8_t subKind,
                          bool copyFlag0);
// The model built under (serial, index) when it was built from `resource`, adopted by `models`
// under `parent`; null when none was built for the key (or it is still being built), when it
// shows another resource (it is then dropped) or when it cannot be adopted.
RenderModelComponent* AdoptPreparedModel(ModelComponent& models, uint32_t serial, uint32_t index,
                                         const ModelResource* resource, SceneNode* parent);
