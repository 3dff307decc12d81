#pragma once
// The script operation that switches a placed object's model set to another variant. Main thread.
#include <cstdint>

// Finds the entity that the placed object with the layout id spawned in the main layer and,
// when it has a model set, switches that to the variant; otherwise nothing happens. True when
// a model set was switched.
bool SwitchPlacedObjectVariant(uint32_t layoutId, int32_t variantId);
