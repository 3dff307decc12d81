#include "entity/scene/StreamingFocus.h"

#include "entity/scene/ScriptRequestFlags.h"
#include "world/PlacedObjectRegistry.h"
#include "world/WorldSectorGrid.h"

void RefreshStreamingFocus(const StreamingFocusList& list)
{
    if (g_worldSectorGrid == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        const PlacedObjectPart* part =
            g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(list.entries[i].layoutId) : nullptr;
        if (part != nullptr) {
            g_worldSectorGrid->SetFocusOverride(part->position);
            return;
        }
    }
    g_worldSectorGrid->ClearFocusOverride();
}
