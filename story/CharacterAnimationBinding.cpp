#include "story/CharacterAnimationBinding.h"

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
