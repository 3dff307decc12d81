#include "vfx/EffectManager.h"

EffectManager* g_effectManager = nullptr;

EffectManager::~EffectManager()
{
    g_effectManager = nullptr;
}
