#include "entity/model/SkeletonAnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/resource/Resource.h"
#include "data/tables/DataTableManager.h"
#include "entity/model/ModelSetNode.h"
#include "entity/util/XorShift128.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/PhysicsCharacter.h"
#include "physics/SkeletonResource.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Matrix44.h"
#include "render/BoneNameMapping.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/ViewEnvironmentState.h"

namespace skeleton_player {

constexpr float kEpsilon = 1.1920929e-7f;
// Rows of the environment table: calm (c = 0) and with an environment value.
constexpr uint32_t kCalmRow = 0;
constexpr uint32_t kEnvironmentRow = 2;

}  // namespace skeleton_player

using skeleton_player::kEpsilon;

SkeletonAnimationPlayer::SkeletonAnimationPlayer()
{
    if (g_characterPhysicsManager != nullptr) {
        m_skeleton = g_characterPhysicsManager->CreateModelPhysicsObject();
        m_physics = g_characterPhysicsManager->CreatePhysicsCharacter();
    }
}

SkeletonAnimationPlayer::~SkeletonAnimationPlayer()
{
    if (m_mapping != nullptr) {
        m_mapping->Release();
    }
    if (g_characterPhysicsManager != nullptr) {
        g_characterPhysicsManager->ReleaseModelPhysicsObject(&m_skeleton);
        if (m_physics != nullptr) {
            g_characterPhysicsManager->ReleasePhysicsCharacter(m_physics);
        }
    }
}

bool SkeletonAnimationPlayer::SetupModelSkeleton(SkeletonResource* skeleton)
{
    return m_skeleton != nullptr && skeleton != nullptr && m_skeleton->BindSkeleton(skeleton->GetPath(), skeleton);
}

void SkeletonAnimationPlayer::BindModelInstance(ModelInstance* instance)
{
    m_instance = instance;
    int32_t count = 0;
    if (m_skeleton == nullptr || instance == nullptr || !m_skeleton->GetBoneCount(&count) || count < 1) {
        return;
    }
    std::vector<const char*> names(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        names[size_t(i)] = m_skeleton->GetBoneName(i);
    }
    const ModelResource* model = instance->GetResource();
    BoneNameMapping* mapping =
        CreateBoneNameMapping(model != nullptr ? model->GetModelKind() : 0, static_cast<uint32_t>(count), names.data());
    if (mapping == nullptr) {
        return;
    }
    if (m_mapping != nullptr) {
        m_mapping->Release();
    }
    m_mapping = mapping;
    instance->SetMaterialSet(mapping);
}

bool SkeletonAnimationPlayer::BindSecondaryMotion(Resource* resource, const float point[3])
{
    if (resource == nullptr || m_skeleton == nullptr) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        m_referencePoint[i] = point != nullptr ? point[i] : 0.0f;
    }
    return m_skeleton->LoadFeature(kSecondaryMotionBlock, resource);
}

void SkeletonAnimationPlayer::PlayAnimation(const char* name, float startTime, bool loop)
{
    if (currentAnimation != nullptr && (name == nullptr || std::strcmp(currentAnimation, name) != 0) &&
        (flags & kStopByName) != 0) {
        if (m_skeleton != nullptr) {
            m_skeleton->RemoveAnimation(currentAnimation);
        }
        flags &= ~kStopByName;
    }
    currentAnimation = name;
    m_length = 0.0f;
    animationTime = startTime;
    if (name != nullptr && m_skeleton != nullptr) {
        float length = 0.0f;
        if (m_skeleton->GetAnimationDuration(name, &length)) {
            m_length = length;
        }
    }
    flags = loop ? flags | kLooping : flags & ~kLooping;
    flags &= ~(kFading | kStopRequested | kStopByName | kRandomStart);
}

void SkeletonAnimationPlayer::PlayAnimationRandomStart(const char* name)
{
    PlayAnimation(name, 0.0f, true);
    flags |= kRandomStart;
    animationTime = RandomUnit(*GetSharedRandomState()) * m_length;
}

void SkeletonAnimationPlayer::StopAnimation()
{
    flags |= kStopped;
    if (currentAnimation == nullptr) {
        return;
    }
    if ((flags & kStopByName) != 0 && m_skeleton != nullptr) {
        m_skeleton->RemoveAnimation(currentAnimation);
    }
    flags &= ~(kLooping | kStopRequested | kStopByName);
    currentAnimation = nullptr;
}

void SkeletonAnimationPlayer::FadeIn(float seconds, bool resetTime)
{
    if (seconds == 0.0f) {
        flags &= ~kFading;
        if (resetTime) {
            animationTime = 0.0f;
        }
        return;
    }
    m_fadeDuration = -seconds;
    m_fadeTimer = 0.0f;
    flags |= kFading;
}

void SkeletonAnimationPlayer::FadeOut(float seconds)
{
    m_fadeDuration = seconds;
    m_fadeTimer = 0.0f;
    flags |= kFading;
}

void SkeletonAnimationPlayer::Update(const DeltaTimer& frame)
{
    const auto dt = static_cast<float>(frame.DeltaSeconds());
    if ((flags & kLooping) != 0) {
        float rate = 1.0f;
        bool advance = true;
        if ((flags & kFading) != 0) {
            if (std::fabs(m_fadeDuration) <= kEpsilon) {
                advance = false;
            } else if (m_fadeDuration > 0.0f) {
                m_fadeTimer = std::min(m_fadeTimer + dt, m_fadeDuration);
                rate = 1.0f - std::min(m_fadeTimer / m_fadeDuration, 1.0f);
            } else {
                m_fadeTimer = std::max(m_fadeTimer - dt, m_fadeDuration);
                rate = std::min(m_fadeTimer / m_fadeDuration, 1.0f);
            }
            advance = advance && rate > 0.0f;
        }
        if (advance) {
            if (!(m_length > 0.0f)) {
                animationTime = 0.0f;
            } else {
                animationTime += dt * rate;
                // Subtracting the length until the time is within it, in one step.
                if (animationTime > m_length) {
                    animationTime -= std::floor(animationTime / m_length) * m_length;
                    if (animationTime <= 0.0f) {
                        animationTime += m_length;
                    }
                }
            }
        }
    }
    if (m_skeleton == nullptr || !m_skeleton->HasSecondaryMotion()) {
        return;
    }
    // The point value of the renderer comes with the renderer's environment sampling; until
    // then the block carries the frame delta alone.
    SecondaryMotionRequest request;
    request.timeStep = dt;
    m_skeleton->SetFeatureRequest(kSecondaryMotionBlock, request);
    const float c = EnvironmentValue();
    if (std::fabs(c - m_lastEnvironment) >= kEpsilon) {
        ApplyEnvironment(c);
        m_lastEnvironment = c;
    }
}

float SkeletonAnimationPlayer::EnvironmentValue() const
{
    const ModelResource* model = m_instance != nullptr ? m_instance->GetResource() : nullptr;
    const uint8_t parameter = model != nullptr ? model->GetParameterByte(0) : 0;
    if (parameter > 0) {
        return static_cast<float>(parameter) / 255.0f;
    }
    if (const ViewEnvironmentState* state = view != 255 ? ViewEnvironmentState::ForSlot(view) : nullptr) {
        return state->GetActiveParameter();
    }
    return 0.0f;
}

void SkeletonAnimationPlayer::ApplyEnvironment(float c)
{
    const auto* row = static_cast<const uint8_t*>(
        GetTableRowData(kEnvironmentTable, c > 0.0f ? skeleton_player::kEnvironmentRow : skeleton_player::kCalmRow));
    if (row == nullptr) {
        return;
    }
    const float k = std::clamp(2.0f * c - 0.6f, 0.0f, 1.0f);
    SecondaryMotionRequest request;
    request.timeStep = kParameterTimeStep;
    request.hasMultipliers = true;
    for (uint32_t i = 0; i < 6; ++i) {
        float m = 0.0f;
        std::memcpy(&m, row + 4 * (i + 1), sizeof(m));
        request.multipliers[i] = 1.0f + (m - 1.0f) * k;
    }
    m_skeleton->SetFeatureRequest(kSecondaryMotionBlock, request);
}

void SkeletonAnimationPlayer::SetSecondaryMotionParameter(uint32_t index, float value)
{
    if (m_skeleton == nullptr || !m_skeleton->HasSecondaryMotion()) {
        return;
    }
    SecondaryMotionRequest request;
    request.timeStep = kParameterTimeStep;
    request.hasParameter = true;
    request.parameterIndex = static_cast<uint8_t>(index);
    request.parameterValue = value;
    m_skeleton->SetFeatureRequest(kSecondaryMotionBlock, request);
}

int32_t SkeletonAnimationPlayer::FindBone(const char* name) const
{
    int16_t bone = -1;
    return m_skeleton != nullptr && m_skeleton->FindBone(name, &bone) ? bone : -1;
}

bool SkeletonAnimationPlayer::GetBoneMatrix(int32_t bone, Matrix44* out) const
{
    if (m_skeleton == nullptr || !m_skeleton->GetBoneModelTransform(bone, out)) {
        return false;
    }
    if (node != nullptr) {
        Matrix44 space;
        node->GetModelSpaceMatrix(&space);
        Matrix44::MultiplyAffineInto(out, *out, space);
    }
    return true;
}

bool SkeletonAnimationPlayer::GetBonePosition(int32_t bone, float out[3]) const
{
    Matrix44 m;
    if (!GetBoneMatrix(bone, &m)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = m.m[3][i];
    }
    return true;
}

void* SkeletonAnimationPlayer::BeginPoseOutput()
{
    if (m_mapping == nullptr) {
        return nullptr;
    }
    ++m_mapping->outputPasses;
    return m_mapping->GetEntries();
}

void SkeletonAnimationPlayer::WritePoseSample(int32_t bone, const Matrix44& matrix)
{
    if (m_mapping == nullptr || bone < 0 || static_cast<uint32_t>(bone) >= m_mapping->GetBoneCount()) {
        return;
    }
    BoneNameMapping::Entry& entry = m_mapping->GetEntries()[bone];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            entry.rows[r][c] = matrix.m[r][c];
        }
    }
    ++m_mapping->samplesWritten;
}

bool SkeletonAnimationPlayer::SetupSkeleton(Resource* skeleton)
{
    if (m_physics == nullptr || skeleton == nullptr || skeleton->GetResultState() != Resource::kResultLoaded) {
        return false;
    }
    const SkeletonAttachEntry entry{nullptr, skeleton->GetPath(), skeleton, true};
    return m_physics->SetSkeletons(&entry, 1);
}

void SkeletonAnimationPlayer::Play(const char* name, float time)
{
    currentAnimation = name;
    animationTime = time;
    flags |= kBusy;
}

void SkeletonAnimationPlayer::SetLocatorFrame(const Vector3& offset, SceneNode* sceneNode)
{
    m_locatorOffset = offset;
    m_locatorNode = sceneNode;
}

void SkeletonAnimationPlayer::Step(const DeltaTimer&)
{
    ++m_steps;
}
