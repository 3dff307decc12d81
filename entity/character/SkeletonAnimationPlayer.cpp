#include "entity/character/SkeletonAnimationPlayer.h"

#include "data/resource/Resource.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/PhysicsCharacter.h"

SkeletonAnimationPlayer::SkeletonAnimationPlayer()
{
    if (g_characterPhysicsManager != nullptr) {
        m_physics = g_characterPhysicsManager->CreatePhysicsCharacter();
    }
}

SkeletonAnimationPlayer::~SkeletonAnimationPlayer()
{
    if (m_physics != nullptr && g_characterPhysicsManager != nullptr) {
        g_characterPhysicsManager->ReleasePhysicsCharacter(m_physics);
    }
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

void SkeletonAnimationPlayer::SetLocatorFrame(const Vector3& offset, SceneNode* node)
{
    m_locatorOffset = offset;
    m_node = node;
}

void SkeletonAnimationPlayer::Step(const DeltaTimer&)
{
    ++m_steps;
}
