#include "story/CharacterAnimationBinding.h"

#include "platform/core/Matrix44.h"

#include <cstring>

#include "physics/CharacterPhysicsManager.h"

CharacterAnimationBinding::CharacterAnimationBinding()
{
    if (g_characterPhysicsManager != nullptr) {
        m_physics = g_characterPhysicsManager->CreatePhysicsCharacter();
    }
}

CharacterAnimationBinding::~CharacterAnimationBinding()
{
    ReleasePhysicsCharacter();
}

void CharacterAnimationBinding::ReleasePhysicsCharacter()
{
    if (m_physics != nullptr && g_characterPhysicsManager != nullptr) {
        g_characterPhysicsManager->ReleasePhysicsCharacter(m_physics);
    }
    m_physics = nullptr;
}

void CharacterAnimationBinding::SyncWorldTransform(bool force)
{
    ++m_syncCount;
    if (force) {
        ++m_forcedSyncCount;
    }
}

void CharacterAnimationBinding::SetBonePose(const char* const* names, const Matrix44* matrices, uint32_t count)
{
    m_boneNames = names;
    m_boneMatrices = matrices;
    m_boneCount = names != nullptr ? count : 0;
}

int32_t CharacterAnimationBinding::FindBone(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (uint32_t i = 0; i < m_boneCount; ++i) {
        if (m_boneNames[i] != nullptr && std::strcmp(m_boneNames[i], name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool CharacterAnimationBinding::GetBoneMatrix(int32_t index, Matrix44* out) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= m_boneCount || m_boneMatrices == nullptr)
        return false;
    *out = m_boneMatrices[index];
    return true;
}
