#include "entity/scene/ControlledCharacter.h"

#include "entity/core/EntityHandleRegistry.h"
#include "gameplay/PlayerController.h"

EntityHandleRef AcquireControlledCharacter()
{
    if (g_playerController == nullptr || g_entityHandleRegistry == nullptr) {
        return EntityHandleRef();
    }
    EntityHandleRef handle = g_entityHandleRegistry->AcquireHandle(EntityId(g_playerController->controlledEntityId));
    if (!handle.IsValid()) {
        handle.Reset();
    }
    return handle;
}
