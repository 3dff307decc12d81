#pragma once
// EventObjectHolderComponent (component type 40): gives a data-table character its one object of
// the entity event-object manager while game events say so (events 2004 and 2005 create it, 2010
// releases it; its manager hears them, EventObjectHolderComponentManager). The object goes back to
// the manager when the entity is destroyed. Made by its manager's pool; main thread.
#include "entity/core/Component.h"

class GameEvent;
struct EntityEventObject;

class EventObjectHolderComponent final : public TypedComponent<EventObjectHolderComponent> {
public:
    // Releases the held object.
    void Shutdown(Entity* entity) override;

    // Asks for an object for the event's entity (its fourth parameter), defined by the table 293
    // row that the entity's model row (through data table 532) or its character row names. An
    // object held already is kept; the manager refuses a second one for the same entity.
    void CreateObject(const GameEvent& event, const void* requester);
    // Releases the held object, if any.
    void ReleaseObject();

    EntityEventObject* GetObject() const { return m_object; }

private:
    EntityEventObject* m_object = nullptr;
};
