#include "entity/model/BoneAttachTable.h"

#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/ModelPhysicsObject.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

BoneAttachTable::~BoneAttachTable()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].sceneNode != nullptr) {
            m_entries[i].sceneNode->Release();
            m_entries[i].sceneNode = nullptr;
        }
    }
}

void BoneAttachTable::Follow(SceneNode* node, int32_t bone, const SkeletonAnimationPlayer& player)
{
    ModelPhysicsObject* skeleton = player.GetSkeletonObject();
    Matrix44 matrix;
    if (skeleton == nullptr || !skeleton->GetBoneModelTransform(bone, &matrix)) {
        return;
    }
    float transform[7];
    Matrix44::Decompose(transform, matrix);
    node->SetLocalTransform(transform, transform + 3, transform[6]);
}

SceneNode* BoneAttachTable::Find(const char* name, const SkeletonAnimationPlayer& player, SceneNode* base, bool* created)
{
    *created = false;
    const int32_t bone = player.FindBone(name);
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].bone == bone) {
            Follow(m_entries[i].sceneNode, bone, player);
            return m_entries[i].sceneNode;
        }
    }
    // A name beyond the table's room hangs from the node itself rather than past the table.
    SceneNodePool* pool = SceneNodePool::Get();
    SceneNode* node = m_count < m_capacity && pool != nullptr && base != nullptr ? pool->CreateNode(0) : nullptr;
    if (node == nullptr) {
        return base;
    }
    AttachSceneNode(base, node);
    m_entries[m_count++] = Entry{node, bone};
    *created = true;
    Follow(node, bone, player);
    return node;
}

void BoneAttachTable::Refresh(const SkeletonAnimationPlayer& player)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].sceneNode != nullptr) {
            Follow(m_entries[i].sceneNode, m_entries[i].bone, player);
        }
    }
}

bool BoneAttachTable::HasBone(int32_t bone) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].bone == bone) {
            return true;
        }
    }
    return false;
}
