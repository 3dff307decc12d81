#include "entity/core/PreparedRenderModel.h"

#include "entity/core/ModelComponent.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"

ModelResourceRenderSource::ModelResourceRenderSource(ModelResource* resource) : m_resource(resource)
{
    if (m_resource != nullptr) {
        m_resource->AddRef();
    }
}

ModelResourceRenderSource::~ModelResourceRenderSource()
{
    if (m_resource != nullptr) {
        m_resource->Release();
    }
}

std::unique_ptr<RenderModel> ModelResourceRenderSource::BuildRenderModel(uint8_t subKind, bool attachToSkeleton)
{
    if (g_graphicsParameterManager == nullptr || m_resource == nullptr) {
        return nullptr;
    }
    RenderModelComponent* model = g_graphicsParameterManager->CreateModel(subKind, m_resource, attachToSkeleton, nullptr);
    if (model == nullptr) {
        return nullptr;
    }
    return std::make_unique<PreparedRenderModel>(model);
}

PreparedRenderModel::~PreparedRenderModel()
{
    if (m_model != nullptr) {
        m_model->Release();
    }
}

bool RequestPreparedModel(uint32_t serial, uint32_t index, ModelResource* resource, uint8_t subKind, bool copyFlag0)
{
    if (g_renderModelRequestList == nullptr || resource == nullptr) {
        return false;
    }
    auto* source = new ModelResourceRenderSource(resource);
    const bool added = g_renderModelRequestList->Add(BackgroundRequestKey{serial, index}, source, subKind,
                                                     copyFlag0 ? 1 : 0);
    source->Release();
    return added;
}

RenderModelComponent* AdoptPreparedModel(ModelComponent& models, uint32_t serial, uint32_t index,
                                         const ModelResource* resource, SceneNode* parent)
{
    if (g_renderModelRequestList == nullptr || serial == 0) {
        return nullptr;
    }
    std::unique_ptr<RenderModel> built = g_renderModelRequestList->Take(BackgroundRequestKey{serial, index});
    const auto* prepared = dynamic_cast<const PreparedRenderModel*>(built.get());
    if (prepared == nullptr || prepared->Get() == nullptr || prepared->Get()->GetResource() != resource) {
        return nullptr;
    }
    // The component takes its own reference; the prepared holder's goes with it.
    return models.AddExistingModel(prepared->Get(), nullptr, parent);
}
