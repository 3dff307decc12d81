#include "entity/components/InteractiveParts.h"

#include "world/PlacedObjectRegistry.h"

const PlacedObjectPart* FindInteractivePart(uint32_t layoutId, uint32_t partKind)
{
    const PlacedObjectPart* part =
        g_placedObjectRegistry != nullptr && layoutId != 0 ? g_placedObjectRegistry->FindPartChecked(layoutId) : nullptr;
    if (part == nullptr) {
        return nullptr;
    }
    const uint32_t kind = part->GetKind();
    if (kind != kInteractiveObjectKindA && kind != kInteractiveObjectKindB) {
        return nullptr;
    }
    return partKind == 0 || part->GetSubKind() == partKind ? part : nullptr;
}
