#include "physics/ModelPhysicsObject.h"

#include <cmath>
#include <cstring>

#include "host/kit/kit_anim.h"
#include "physics/AnimationResource.h"
#include "physics/SkeletonResource.h"
#include "platform/core/Matrix44.h"

namespace model_physics_object {

void ToMatrix(const kit::QsTransform& transform, Matrix44* out)
{
    const kit::Mat44 m = kit::Mat44::FromTransform(transform);
    for (int r = 0; r < 4; ++r) {
        out->m[r][0] = m.rows[r].x;
        out->m[r][1] = m.rows[r].y;
        out->m[r][2] = m.rows[r].z;
        out->m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}

// The transform of an affine matrix: translation from the fourth row, scale from the row
// lengths, rotation from the rows divided by them.
kit::QsTransform FromMatrix(const Matrix44& matrix)
{
    kit::QsTransform t;
    t.translation = {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 0.0f};
    kit::Mat44 rotation;
    float scale[3];
    for (int r = 0; r < 3; ++r) {
        const float length = std::sqrt(matrix.m[r][0] * matrix.m[r][0] + matrix.m[r][1] * matrix.m[r][1] +
                                       matrix.m[r][2] * matrix.m[r][2]);
        scale[r] = length;
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        rotation.rows[r] = {matrix.m[r][0] * inverse, matrix.m[r][1] * inverse, matrix.m[r][2] * inverse, 0.0f};
    }
    t.scale = {scale[0], scale[1], scale[2], 0.0f};
    kit::Quat q;
    t.rotation = kit::Quat::FromMatrix(rotation, 0.001f, &q) ? q : kit::Quat::Identity();
    return t;
}

}  // namespace model_physics_object

using model_physics_object::FromMatrix;
using model_physics_object::ToMatrix;

ModelPhysicsObject::ModelPhysicsObject() = default;

ModelPhysicsObject::~ModelPhysicsObject()
{
    for (NamedAnimation& animation : m_animations) {
        animation.resource->Release();
    }
    if (m_secondaryMotionResource != nullptr) {
        m_secondaryMotionResource->Release();
    }
    m_pose.reset();
    m_restPose.reset();
    if (m_skeletonResource != nullptr) {
        m_skeletonResource->Release();
    }
}

bool ModelPhysicsObject::BindSkeleton(const char* name, SkeletonResource* resource)
{
    if (name == nullptr || resource == nullptr || m_skeletonResource != nullptr || resource->GetSkeleton() == nullptr) {
        return false;
    }
    resource->AddRef();
    m_skeletonResource = resource;
    const kit::Skeleton& skeleton = *resource->GetSkeleton();
    m_pose = std::make_unique<kit::Pose>(skeleton);
    m_restPose = std::make_unique<kit::Pose>(skeleton);
    const int32_t bones = skeleton.BoneCount();
    m_inverseBind.assign(size_t(bones) * 16, 0.0f);
    for (int32_t bone = 0; bone < bones; ++bone) {
        Matrix44 model;
        ToMatrix(m_restPose->BoneModelSpace(bone), &model);
        Matrix44 inverse;
        Matrix44::InverseAffine(model, &inverse);
        std::memcpy(&m_inverseBind[size_t(bone) * 16], inverse.m, sizeof(inverse.m));
    }
    return true;
}

const ModelPhysicsObject::NamedAnimation* ModelPhysicsObject::FindAnimation(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const NamedAnimation& animation : m_animations) {
        if (animation.name == name) {
            return &animation;
        }
    }
    return nullptr;
}

bool ModelPhysicsObject::AddAnimation(const char* name, AnimationResource* resource)
{
    int32_t bones = 0;
    if (name == nullptr || resource == nullptr || FindAnimation(name) != nullptr ||
        resource->GetTag() != AnimationResource::kTagAnimation || !GetBoneCount(&bones) || bones == 0) {
        return false;
    }
    resource->AddRef();
    m_animations.push_back({name, resource});
    return true;
}

bool ModelPhysicsObject::RemoveAnimation(const char* name)
{
    const NamedAnimation* found = FindAnimation(name);
    if (found == nullptr) {
        return false;
    }
    found->resource->Release();
    m_animations.erase(m_animations.begin() + (found - m_animations.data()));
    return true;
}

bool ModelPhysicsObject::GetAnimationDuration(const char* name, float* out) const
{
    const NamedAnimation* found = FindAnimation(name);
    const kit::Animation* animation = found != nullptr ? found->resource->GetAnimation() : nullptr;
    *out = animation != nullptr ? animation->Duration() : 0.0f;
    return animation != nullptr;
}

bool ModelPhysicsObject::FindBone(const char* name, int16_t* out) const
{
    const int32_t bone = m_skeletonResource != nullptr && name != nullptr ? m_skeletonResource->GetSkeleton()->FindBone(name) : -1;
    *out = static_cast<int16_t>(bone);
    return bone >= 0;
}

const char* ModelPhysicsObject::GetBoneName(int32_t bone) const
{
    int32_t count = 0;
    if (!GetBoneCount(&count) || bone < 0 || bone >= count) {
        return nullptr;
    }
    return m_skeletonResource->GetSkeleton()->BoneName(bone);
}

bool ModelPhysicsObject::GetBoneCount(int32_t* out) const
{
    *out = m_skeletonResource != nullptr ? m_skeletonResource->GetSkeleton()->BoneCount() : -1;
    return m_skeletonResource != nullptr;
}

bool ModelPhysicsObject::GetBoneModelTransform(int32_t bone, Matrix44* out)
{
    if (m_pose == nullptr || bone < 0 || bone >= m_pose->BoneCount()) {
        *out = Matrix44::Identity();
        return false;
    }
    ToMatrix(m_pose->BoneModelSpace(bone), out);
    return true;
}

bool ModelPhysicsObject::SetBoneModelTransform(int32_t bone, const Matrix44& matrix, bool propagate)
{
    if (m_pose == nullptr || bone < 0 || bone >= m_pose->BoneCount()) {
        return false;
    }
    m_poseLock.Lock();
    m_pose->SetBoneModelSpace(bone, FromMatrix(matrix), propagate ? kit::Propagate::Children : kit::Propagate::KeepChildren);
    m_poseLock.Unlock();
    return true;
}

bool ModelPhysicsObject::GetRestBoneModelTransform(int32_t bone, Matrix44* out)
{
    if (m_restPose == nullptr || bone < 0 || bone >= m_restPose->BoneCount()) {
        *out = Matrix44::Identity();
        return false;
    }
    ToMatrix(m_restPose->BoneModelSpace(bone), out);
    return true;
}

bool ModelPhysicsObject::GetInverseBindMatrix(int32_t bone, Matrix44* out) const
{
    if (bone < 0 || size_t(bone) * 16 >= m_inverseBind.size()) {
        *out = Matrix44::Identity();
        return false;
    }
    std::memcpy(out->m, &m_inverseBind[size_t(bone) * 16], sizeof(out->m));
    return true;
}

bool ModelPhysicsObject::LoadFeature(uint32_t kind, Resource* resource)
{
    if (kind != kFeatureSecondaryMotion || resource == nullptr) {
        return false;
    }
    resource->AddRef();
    if (m_secondaryMotionResource != nullptr) {
        m_secondaryMotionResource->Release();
    }
    m_secondaryMotionResource = resource;
    return true;
}

bool ModelPhysicsObject::SetFeatureRequest(uint32_t kind, const SecondaryMotionRequest& request)
{
    if (kind != kFeatureSecondaryMotion || m_skeletonResource == nullptr || !HasSecondaryMotion()) {
        return false;
    }
    m_lastRequest = request;
    ++m_requestCount;
    m_updateFlags |= kUpdateSecondaryMotion;
    return true;
}
