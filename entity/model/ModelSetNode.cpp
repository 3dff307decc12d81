#include "entity/model/ModelSetNode.h"

#include <cstdio>
#include <cstdlib>

#include "entity/model/ModelSetRecords.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace model_set_node {

constexpr int32_t kRootKind = 1015;

void MultiplyByLocal(Matrix44* result, const SceneNode* node)
{
    Matrix44 local;
    node->GetLocalMatrix(&local);
    Matrix44::MultiplyAffine(result, *result, local);
}

}  // namespace model_set_node

ModelSetNode::ModelSetNode(const uint8_t* record, uint32_t entityId) : m_record(record), m_entityId(entityId)
{
    if (SceneNodePool* pool = SceneNodePool::Get()) {
        m_sceneNode = pool->CreateNode(0);
    }
}

ModelSetNode::~ModelSetNode()
{
    if (m_motionNode != nullptr) {
        m_motionNode->Release();
    }
    if (m_sceneNode != nullptr) {
        m_sceneNode->Release();
    }
}

int32_t ModelSetNode::GetKind() const
{
    return m_record != nullptr ? model_set::Kind(m_record) : model_set_node::kRootKind;
}

int32_t ModelSetNode::GetId() const
{
    return m_record != nullptr ? model_set::Id(m_record) : 0;
}

SceneNode* ModelSetNode::GetAttachNode(const char*)
{
    return m_motionNode != nullptr ? m_motionNode : m_sceneNode;
}

void ModelSetNode::SetParent(ModelSetNode* parent, const char* attachName)
{
    m_parent = parent;
    m_parentAttachName = attachName;
    if (parent != nullptr && m_sceneNode != nullptr) {
        if (SceneNode* attach = parent->GetAttachNode(attachName)) {
            AttachSceneNode(attach, m_sceneNode);
        }
    }
}

void ModelSetNode::SetOffReason(bool on, uint32_t reason)
{
    if (reason >= kOffReasonCount) {
        std::fprintf(stderr, "ModelSetNode::SetOffReason: reason %u is not one of 0 to 11\n", reason);
        std::abort();
    }
    if (on) {
        m_offReasons &= ~(1u << reason);
    } else {
        m_offReasons |= 1u << reason;
    }
    SetActive(m_offReasons == 0);
    OnOffReasonChanged(on, reason);
}

void ModelSetNode::GetModelSpaceMatrix(Matrix44* out)
{
    if ((m_flags & kFlagMatrixCached) == 0) {
        Matrix44 result = Matrix44::Identity();
        const char* name = nullptr;
        for (ModelSetNode* node = this; node != nullptr; node = node->m_parent) {
            SceneNode* attach = node->GetAttachNode(name);
            if (attach != nullptr) {
                model_set_node::MultiplyByLocal(&result, attach);
            }
            if (node->m_sceneNode != nullptr && node->m_sceneNode != attach) {
                model_set_node::MultiplyByLocal(&result, node->m_sceneNode);
            }
            if (node->m_motionNode != nullptr && node->m_motionNode != attach) {
                model_set_node::MultiplyByLocal(&result, node->m_motionNode);
            }
            name = node->m_parentAttachName;
        }
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                m_matrixCache[row][col] = result.m[row][col];
            }
        }
        m_flags |= kFlagMatrixCached;
    }
    *out = Matrix44::Identity();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            out->m[row][col] = m_matrixCache[row][col];
        }
    }
}

void ModelSetNode::GetWorldTransform(float out[7])
{
    Matrix44 world = Matrix44::Identity();
    if (SceneNode* node = GetAttachNode(nullptr)) {
        node->GetWorldMatrix(&world);
    }
    Matrix44::Decompose(out, world);
}

SceneNode* ModelSetNode::EnsureMotionNode()
{
    if (m_motionNode != nullptr || m_sceneNode == nullptr) {
        return m_motionNode;
    }
    SceneNodePool* pool = SceneNodePool::Get();
    m_motionNode = pool != nullptr ? pool->CreateNode(0) : nullptr;
    if (m_motionNode == nullptr) {
        return nullptr;
    }
    // The children move under the new node, keeping their sibling order.
    while (SceneNode* child = m_sceneNode->GetFirstChild()) {
        AttachSceneNode(m_motionNode, child);
    }
    AttachSceneNode(m_sceneNode, m_motionNode);
    return m_motionNode;
}
