#include "game/services/GraphicsPresetSystem.h"

GraphicsPresetSystem* g_graphicsPresetSystem = nullptr;

GraphicsPresetSystem::~GraphicsPresetSystem()
{
    g_graphicsPresetSystem = nullptr;
}
