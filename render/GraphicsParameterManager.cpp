#include "render/GraphicsParameterManager.h"

GraphicsParameterManager* g_graphicsParameterManager = nullptr;

GraphicsParameterManager::~GraphicsParameterManager()
{
    g_graphicsParameterManager = nullptr;
}
