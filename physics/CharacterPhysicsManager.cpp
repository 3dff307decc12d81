#include "physics/CharacterPhysicsManager.h"

#include <new>

#include "physics/CharacterPhysicsScheduler.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/PhysicsCharacter.h"
#include "physics/ik/IkRigLibrary.h"

CharacterPhysicsManager* g_characterPhysicsManager = nullptr;

bool CharacterPhysicsManager::Create()
{
    if (g_characterPhysicsManager != nullptr) {
        return false;
    }
    g_characterPhysicsManager = new (std::nothrow) CharacterPhysicsManager();
    if (g_characterPhysicsManager == nullptr) {
        return false;
    }
    // A scheduler that cannot be made leaves the manager in place (its owner's shutdown
    // releases it).
    if (g_characterPhysicsScheduler == nullptr && !CharacterPhysicsScheduler::Create())
        return false;
    return IkRigLibrary::StartUp();
}

void CharacterPhysicsManager::Destroy()
{
    CharacterPhysicsScheduler::Destroy();
    delete g_characterPhysicsManager;
    g_characterPhysicsManager = nullptr;
}

PhysicsCharacter* CharacterPhysicsManager::CreatePhysicsCharacter()
{
    PhysicsCharacter* character = new (std::nothrow) PhysicsCharacter();
    if (character != nullptr) {
        m_live.fetch_add(1, std::memory_order_relaxed);
    }
    return character;
}

void CharacterPhysicsManager::ReleasePhysicsCharacter(PhysicsCharacter* character)
{
    if (character == nullptr) {
        return;
    }
    delete character;
    m_live.fetch_sub(1, std::memory_order_relaxed);
}

ModelPhysicsObject* CharacterPhysicsManager::CreateModelPhysicsObject()
{
    ModelPhysicsObject* object = new (std::nothrow) ModelPhysicsObject();
    if (object != nullptr) {
        m_liveModelObjects.fetch_add(1, std::memory_order_relaxed);
    }
    return object;
}

void CharacterPhysicsManager::ReleaseModelPhysicsObject(ModelPhysicsObject** object)
{
    if (object == nullptr || *object == nullptr) {
        return;
    }
    delete *object;
    *object = nullptr;
    m_liveModelObjects.fetch_sub(1, std::memory_order_relaxed);
}
