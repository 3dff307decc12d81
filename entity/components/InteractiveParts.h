#pragma once
// The placed objects characters interact with: kinds 2004 and 2017 of the main layer. Main thread.
#include <cstdint>

struct PlacedObjectPart;

constexpr uint32_t kInteractiveObjectKindA = 2004;
constexpr uint32_t kInteractiveObjectKindB = 2017;

// The main part of the placed object with the layout id when the object is of an interactive
// kind and, for a non-zero `partKind`, its part is of that kind; null otherwise (also for 0 and
// without a placed-object registry).
const PlacedObjectPart* FindInteractivePart(uint32_t layoutId, uint32_t partKind = 0);
