#include "entity/character/ModelSetSkeleton.h"

#include <cstring>

#include "entity/core/ModelSetComponent.h"
#include "entity/model/FileBytes.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/SkeletonResource.h"
#include "platform/scene/SceneNode.h"

namespace model_set_skeleton {

// The model node or kind-1007 node behind a node object, or null for other kinds.
ModelSetModelNode* AsModelNode(ModelSetNode* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    const int32_t kind = node->GetKind();
    return kind == model_set::kKindModel || kind == model_set::kKindSkeletonNode ? static_cast<ModelSetModelNode*>(node)
                                                                                 : nullptr;
}

}  // namespace model_set_skeleton

using model_set_skeleton::AsModelNode;

ModelSetSkeleton::~ModelSetSkeleton()
{
    if (skeleton != nullptr && g_characterPhysicsManager != nullptr) {
        g_characterPhysicsManager->ReleaseModelPhysicsObject(&skeleton);
    }
}

bool ModelSetSkeleton::Bind(SkeletonResource* file, const uint8_t* record, const uint8_t* recordEnd,
                            const ModelSetComponent* nodes)
{
    if (skeleton == nullptr && g_characterPhysicsManager != nullptr) {
        skeleton = g_characterPhysicsManager->CreateModelPhysicsObject();
    }
    int32_t count = 0;
    if (skeleton == nullptr || file == nullptr || !skeleton->BindSkeleton(file->GetPath(), file) ||
        !skeleton->GetBoneCount(&count)) {
        return false;
    }
    boneTransforms.assign(size_t(count), Matrix44::Identity());
    bindings.assign(size_t(count), BoneBinding{});
    for (int32_t i = 0; i < count; ++i) {
        skeleton->GetRestBoneModelTransform(i, &bindings[size_t(i)].boneData);
    }
    bindingRecord = record;
    if (record == nullptr || nodes == nullptr) {
        return true;
    }
    // The record holds no entry count: the skeleton's bones decide how many are read, and an
    // entry reaching past the model set's bytes is not read.
    const uint8_t* entries = record + model_bytes::I32(record);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + size_t(i) * kBindingEntrySize;
        if (entry < record || recordEnd == nullptr || entry + kBindingEntrySize > recordEnd) {
            break;
        }
        if (entry[8] == 0) {
            continue;
        }
        BoneBinding& binding = bindings[size_t(i)];
        binding.node = nodes->FindNode(model_bytes::I32(entry));
        const uint8_t* name = entry + model_bytes::I32(entry + 4);
        const size_t room = name >= record && name < recordEnd ? size_t(recordEnd - name) : 0;
        const bool named = room > 0 && name[0] != 0 && std::memchr(name, 0, room) != nullptr;
        ModelSetModelNode* model = AsModelNode(binding.node);
        if (model != nullptr && model->GetPlayer() != nullptr && named) {
            binding.bone = model->GetPlayer()->FindBone(reinterpret_cast<const char*>(name));
            if (ModelPhysicsObject* bound = model->GetPlayer()->GetSkeletonObject()) {
                bound->GetInverseBindMatrix(binding.bone, &binding.boundBind);
            }
        }
        binding.byName = named;
    }
    return true;
}

void ModelSetSkeleton::ApplyBone(int32_t bone, const Matrix44& transform)
{
    if (bone < 0 || size_t(bone) >= bindings.size() || bindings[size_t(bone)].node == nullptr) {
        return;
    }
    const BoneBinding& binding = bindings[size_t(bone)];
    Matrix44 m;
    Matrix44::MultiplyAffineInto(&m, binding.boneData, transform);
    if (!binding.byName) {
        if (SceneNode* node = binding.node->GetSceneNode()) {
            float values[7];
            Matrix44::Decompose(values, m);
            node->SetLocalTransform(values, values + 3, values[6]);
        }
        return;
    }
    if (ModelSetModelNode* model = AsModelNode(binding.node)) {
        model->SetBoneTransform(binding.bone, binding.boundBind, m);
    }
}

void ModelSetSkeleton::SetBoundBonesFlag(bool on)
{
    for (const BoneBinding& binding : bindings) {
        ModelSetModelNode* model = AsModelNode(binding.node);
        SkeletonAnimationPlayer* player = model != nullptr ? model->GetPlayer() : nullptr;
        if (player != nullptr) {
            player->flags = on ? player->flags | SkeletonAnimationPlayer::kBoundBones
                               : player->flags & ~SkeletonAnimationPlayer::kBoundBones;
        }
    }
}
