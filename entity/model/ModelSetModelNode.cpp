#include "entity/model/ModelSetModelNode.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/CollisionBody.h"
#include "physics/ModelPhysicsObject.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "render/BoneNameMapping.h"
#include "render/MaterialParameterObject.h"
#include "render/ModelInstance.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetModelNode) <= model_set::NodeObjectSize(model_set::kKindModel));

ModelSetModelNode::ModelSetModelNode(const uint8_t* record, uint32_t entityId, BoneAttachTable::Entry* attachStorage,
                                     uint32_t attachCapacity)
    : ModelSetNode(record, entityId), m_attachTable(attachStorage, attachCapacity)
{
}

ModelSetModelNode::~ModelSetModelNode()
{
    if (m_substitute != nullptr) {
        Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(m_entityId) : nullptr;
        ModelComponent* models = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
        if (models != nullptr) {
            models->ReturnSubstitute(m_substitute);
        } else {
            delete m_substitute;
        }
    }
    delete m_player;
}

void ModelSetModelNode::SetPlayer(SkeletonAnimationPlayer* player)
{
    m_player = player;
    if (player != nullptr) {
        player->node = this;
    }
}

void ModelSetModelNode::Update()
{
    if (m_player != nullptr) {
        m_attachTable.Refresh(*m_player);
    }
}

void ModelSetModelNode::SetCollisionEnabled(bool on)
{
    const bool enabled = on && (m_flags & kFlagCollisionOff) == 0;
    for (CollisionBody* body : m_bodies) {
        body->SetLayerEnabled(kModelCollisionLayer, enabled);
    }
}

SceneNode* ModelSetModelNode::GetAttachNode(const char* name)
{
    SceneNode* own = ModelSetNode::GetAttachNode(nullptr);
    if (m_player == nullptr || name == nullptr || name[0] == 0) {
        return own;
    }
    bool created = false;
    SceneNode* node = m_attachTable.Find(name, *m_player, own, &created);
    if (created) {
        m_flags |= kFlagRefreshPending;
    }
    return node;
}

void ModelSetModelNode::SetActive(bool active)
{
    if (m_shown == nullptr) {
        return;
    }
    m_shown->flags = active ? m_shown->flags | ModelInstance::kFlagVisible : m_shown->flags & ~ModelInstance::kFlagVisible;
    m_shown->PushVisibility();
}

void ModelSetModelNode::SetBoneTransform(int32_t bone, const Matrix44& bind, const Matrix44& matrix)
{
    if (m_player == nullptr || m_sceneNode == nullptr) {
        return;
    }
    Matrix44 local;
    m_sceneNode->GetLocalMatrix(&local);
    Matrix44 inverse;
    Matrix44::InverseAffine(local, &inverse);
    Matrix44 x;
    Matrix44::MultiplyAffineInto(&x, matrix, inverse);
    Matrix44 sample;
    Matrix44::MultiplyAffineInto(&sample, bind, x);
    m_player->WritePoseSample(bone, sample);
    if (m_attachTable.HasBone(bone) && m_player->GetSkeletonObject() != nullptr) {
        m_player->GetSkeletonObject()->SetBoneModelTransform(bone, x, true);
    }
}

void ModelSetModelNode::OnOffReasonChanged(bool on, uint32_t reason)
{
    if (m_record == nullptr || model_set::Kind(m_record) != model_set::kKindModel || g_entityManager == nullptr) {
        return;
    }
    Entity* entity = g_entityManager->FindEntity(m_entityId);
    ModelSetComponent* component = entity != nullptr ? entity->Get<ModelSetComponent>() : nullptr;
    if (component == nullptr) {
        return;
    }
    const int32_t children = model_set::ChildCount(m_record);
    for (int32_t i = 0; i < children; ++i) {
        const uint8_t* child = model_set::Child(m_record, i);
        if (model_set::Kind(child) != model_set::kKindLocator) {
            continue;
        }
        if (ModelSetNode* node = component->FindNode(model_set::Id(child))) {
            node->SetOffReason(on, reason);
        }
    }
}

void ModelSetModelNode::SwitchModelInstance(bool useSubstitute, bool force)
{
    const bool marked = m_substituteMarker != 0;
    if (force == marked || m_primary == nullptr || g_entityManager == nullptr) {
        return;
    }
    Entity* entity = g_entityManager->FindEntity(m_entityId);
    ModelComponent* models = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    if (models == nullptr) {
        return;
    }
    if (useSubstitute) {
        if (m_substitute != nullptr) {
            return;
        }
        ModelInstance* substitute = models->MakeSubstitute(*m_primary);
        if (substitute == nullptr) {
            return;
        }
        const uint32_t visible = m_primary->flags & ModelInstance::kFlagVisible;
        substitute->flags = (substitute->flags & ~ModelInstance::kFlagVisible) | visible;
        m_primary->flags &= ~ModelInstance::kFlagVisible;
        m_primary->PushVisibility();
        if (m_player != nullptr && m_player->GetBoneNameMapping() != nullptr) {
            substitute->SetMaterialSet(m_player->GetBoneNameMapping());
        }
        m_substitute = substitute;
        m_shown = substitute;
        return;
    }
    if (m_substitute == nullptr) {
        return;
    }
    const uint32_t visible = m_substitute->flags & ModelInstance::kFlagVisible;
    ModelComponent::HandMaterialState(*m_substitute, m_primary);
    models->ReturnSubstitute(m_substitute);
    m_substitute = nullptr;
    m_primary->flags = (m_primary->flags & ~ModelInstance::kFlagVisible) | visible;
    m_primary->PushVisibility();
    m_shown = m_primary;
}

MaterialParameterObject* ModelSetModelNode::GetMaterialParameters()
{
    if (m_primary == nullptr) {
        return nullptr;
    }
    MaterialParameterObject* parameters = GetMaterialParameterObject(m_primary);
    if (m_substitute != nullptr) {
        m_substitute->SetMaterialParameterObject(parameters);
    }
    return parameters;
}
