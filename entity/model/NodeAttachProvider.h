#pragma once
// NodeAttachProvider: the attach provider of a model or kind-1007 node itself: every name is
// bone 0, positions are the origin and matrices the local matrix of the node's scene node.
#include "entity/model/BoneAttachProvider.h"

class ModelSetNode;

class NodeAttachProvider final : public BoneAttachProvider {
public:
    explicit NodeAttachProvider(const ModelSetNode* node) : m_node(node) {}

    int32_t FindBone(const char* name) const override;
    bool GetBonePosition(int32_t bone, float out[3]) const override;
    bool GetBoneMatrix(int32_t bone, Matrix44* out) const override;

private:
    const ModelSetNode* m_node;
};
