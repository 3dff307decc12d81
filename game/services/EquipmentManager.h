#pragma once
// EquipmentManager: the equipment slots. One instance, created by the world-system builder and
// reached through g_equipmentManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EquipmentManager : public WorldObject<EquipmentManager> {
public:
    EquipmentManager() = default;
    ~EquipmentManager() override;
};

extern EquipmentManager* g_equipmentManager;
