#pragma once
// Component classes defined above the entity core (the character components, models and
// attachments) bind the maker of their manager to their table row before an entity manager is
// made; the ComponentManagerSet then holds that manager in place of the row's stand-in. The
// binding is process-wide and made once at start-up (the game assembly, a test's set-up).
#include <cstdint>

#include "entity/core/ComponentTypeTable.h"

class ComponentManager;

// Makes a manager (owned by the set that asked) for the row's table entry; null on failure.
using ComponentManagerFactory = ComponentManager* (*)(const ComponentTypeInfo& info);

// Row 0 to 55; a later binding of the same row replaces the earlier one, null removes it.
void BindComponentClass(uint32_t row, ComponentManagerFactory factory);
ComponentManagerFactory GetComponentClassBinding(uint32_t row);
