#include "gameplay/StatusEffectSystem.h"

StatusEffectSystem* g_statusEffectSystem = nullptr;

StatusEffectSystem::~StatusEffectSystem()
{
    g_statusEffectSystem = nullptr;
}
