#include "vfx/EffectPresetSystem.h"

EffectPresetSystem* g_effectPresetSystem = nullptr;

EffectPresetSystem::~EffectPresetSystem()
{
    g_effectPresetSystem = nullptr;
}
