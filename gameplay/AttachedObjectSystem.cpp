#include "gameplay/AttachedObjectSystem.h"

AttachedObjectSystem* g_attachedObjectSystem = nullptr;

AttachedObjectSystem::~AttachedObjectSystem()
{
    g_attachedObjectSystem = nullptr;
}

void AttachedObjectSystem::PlaceFlaggedLinks()
{
    for (EntityLink* link : links) {
        if ((link->flags & EntityLink::kFlagPlaceEarly) != 0) {
            link->Place(false);
        }
    }
}

void AttachedObjectSystem::UpdateLinks(DeltaTimer& timer)
{
    for (EntityLink* link : links) {
        link->FrameUpdate(timer);
    }
}
