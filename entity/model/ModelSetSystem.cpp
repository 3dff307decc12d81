#include "entity/model/ModelSetSystem.h"

ModelSetSystem* g_modelSetSystem = nullptr;

ModelSetSystem::~ModelSetSystem()
{
    g_modelSetSystem = nullptr;
}
