#include "entity/model/ModelSetRenderModelNode.h"

#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "render/RenderModelComponent.h"
#include "vfx/EffectInstance.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetRenderModelNode) <= model_set::NodeObjectSize(model_set::kKindAttachedRenderModel));
static_assert(sizeof(ModelSetRenderModelNode) <= model_set::NodeObjectSize(model_set::kKind1033));

ModelSetRenderModelNode::ModelSetRenderModelNode(const uint8_t* record, uint32_t entityId, RenderModelComponent* model,
                                                 EffectInstance* effect)
    : ModelSetNode(record, entityId), m_model(model), m_effect(effect)
{
    if (m_model != nullptr) {
        m_model->AddRef();
    }
    if (m_effect != nullptr) {
        m_effect->AddRef();
    }
}

ModelSetRenderModelNode::~ModelSetRenderModelNode()
{
    if (m_effect != nullptr) {
        m_effect->Release();
    }
    if (m_model != nullptr) {
        m_model->Release();
    }
}

void ModelSetRenderModelNode::SetActive(bool active)
{
    if (m_model == nullptr) {
        return;
    }
    m_model->SetVisible(active);
    if (GetKind() == model_set::kKindAttachedRenderModel) {
        m_model->SetHideReason(kNodeHideReason, !active);
    }
}
