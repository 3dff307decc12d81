#include "game/services/EquipmentManager.h"

EquipmentManager* g_equipmentManager = nullptr;

EquipmentManager::~EquipmentManager()
{
    g_equipmentManager = nullptr;
}
