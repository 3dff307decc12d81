#include "entity/model/NodeAttachProvider.h"

#include "entity/model/ModelSetNode.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"

int32_t NodeAttachProvider::FindBone(const char* name) const
{
    (void)name;
    return 0;
}

bool NodeAttachProvider::GetBonePosition(int32_t bone, float out[3]) const
{
    (void)bone;
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    return true;
}

bool NodeAttachProvider::GetBoneMatrix(int32_t bone, Matrix44* out) const
{
    (void)bone;
    const SceneNode* scene = m_node != nullptr ? m_node->GetSceneNode() : nullptr;
    if (scene == nullptr) {
        *out = Matrix44::Identity();
        return true;
    }
    scene->GetLocalMatrix(out);
    return true;
}
