#include "entity/model/ModelExtensionSystem.h"

ModelExtensionSystem* g_modelExtensionSystem = nullptr;

ModelExtensionSystem::~ModelExtensionSystem()
{
    g_modelExtensionSystem = nullptr;
}
