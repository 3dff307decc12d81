#pragma once
// The 56 registered component types in their fixed order: what each type's manager makes its
// pool for and which entity categories (origin kinds 0 to 9) and worlds (0 to 3) it hears.
#include <cstdint>

struct ComponentTypeInfo {
    const char* name;
    uint32_t capacity;      // blocks of the first pool region, and the reserve of list and map
    uint32_t categoryMask;  // bit k: origin kind k; 1023 = all
    uint32_t worldMask;     // bit w: world index (sub-kind) w; 15 = all
    uint32_t growth = 0;    // blocks from which overflow regions are sized; 0: a fixed pool
};

constexpr uint32_t kRegisteredComponentTypes = 56;
constexpr uint32_t kAllCategories = 1023;
constexpr uint32_t kAllWorlds = 15;

// Row t - 1 belongs to the type registered t-th.
extern const ComponentTypeInfo kComponentTypeTable[kRegisteredComponentTypes];
