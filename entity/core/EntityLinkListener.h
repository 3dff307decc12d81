#pragma once
// EntityLinkListener: what hears an entity's links: two notifications, each naming a linked
// entity. Registered with the entity's EntityLinkComponent by its owner, which removes it before
// it goes. Main thread.
#include "entity/core/EntityId.h"

class EntityLinkListener {
public:
    virtual void OnLinkNotified(EntityId entity) { (void)entity; }
    virtual void OnLinkNotifiedAgain(EntityId entity) { (void)entity; }

protected:
    ~EntityLinkListener() = default;
};
