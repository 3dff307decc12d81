#include "entity/model/ModelSetEffectNode.h"

#include "data/resource/Resource.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "render/ModelInstance.h"
#include "vfx/EffectInstance.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetEffectNode) <= model_set::NodeObjectSize(model_set::kKindEffect));

namespace {

// Where the follow of an effect bound to its entity is recorded.
constexpr uint32_t kFollowKind = 3;

EffectComponent* FindEffectComponent(uint32_t entityId)
{
    Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(entityId) : nullptr;
    return entity != nullptr ? entity->Get<EffectComponent>() : nullptr;
}

}  // namespace

ModelSetEffectNode::ModelSetEffectNode(const uint8_t* record, uint32_t entityId) : ModelSetNode(record, entityId) {}

ModelSetEffectNode::~ModelSetEffectNode()
{
    DropInstance();
}

void ModelSetEffectNode::DropInstance()
{
    if (m_instance == nullptr) {
        return;
    }
    m_instance->Stop();
    if (EffectComponent* effects = FindEffectComponent(m_entityId)) {
        effects->RemoveOwnedEffect(m_instance);
    }
    m_instance->Release();
    m_instance = nullptr;
}

int32_t ModelSetEffectNode::StartEffect(ModelSetModelNode* modelNode)
{
    EffectComponent* effects = FindEffectComponent(m_entityId);
    Resource* resource = m_record != nullptr ? model_set::NodeResource(m_record) : nullptr;
    if (effects == nullptr || resource == nullptr) {
        return 0;
    }
    if (resource->GetLoadState() != Resource::kLoadFinished) {
        return resource->GetLoadState();
    }
    DropInstance();
    EffectInstance* instance = effects->StartEffectInstance(resource, nullptr, -1.0f, 0, 0);
    if (instance == nullptr) {
        return Resource::kLoadFinished;
    }
    m_instance = instance;
    // The model node's instance is the skeleton the effect samples and binds its slots to.
    ModelInstance* model = modelNode != nullptr ? modelNode->GetShownInstance() : nullptr;
    if (model != nullptr) {
        instance->SetPose(model);
    }
    effects->AddOwnedEffect(instance);
    if ((instance->flags & EffectInstance::kStartPending) != 0) {
        instance->flags |= EffectInstance::kStartOnLoad;
    }
    instance->flags |= kNodeEffectFlag;
    const bool bound = instance->HasTargetSlots() && model != nullptr;
    if (bound || !instance->HasTargetSlots()) {
        instance->SetFollowEntity(m_entityId, kFollowKind);
    } else {
        instance->ClearFollowEntity();
    }
    const uint8_t* block = model_set::Block(m_record, 88);
    if (block[4] != 0) {
        instance->flags |= kBlockByteFlag;
    }
    WorldPosition at;
    at.sector = GetAttachNode(nullptr);
    instance->SetAttachment(at);
    const float noRotation[3] = {0.0f, 0.0f, 0.0f};
    instance->SetRotation(noRotation);
    instance->SetScale(1.0f);
    return Resource::kLoadFinished;
}

void ModelSetEffectNode::RestartEffect(bool start, uint32_t seed, uint32_t startFlag)
{
    if (!start) {
        auto* parent = m_parent != nullptr && (m_parent->GetKind() == model_set::kKindModel ||
                                               m_parent->GetKind() == model_set::kKindSkeletonNode)
                           ? static_cast<ModelSetModelNode*>(m_parent)
                           : nullptr;
        StartEffect(parent);
        return;
    }
    if (m_instance == nullptr || (m_instance->flags & EffectInstance::kStartPending) != 0 || m_instance->IsPlaying()) {
        return;
    }
    m_instance->SetRandomSeed(seed);
    m_instance->Start(startFlag);
}
