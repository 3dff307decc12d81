#include "entity/character/CombatEffectHost.h"

#include <atomic>

namespace {

std::atomic<CombatEffectHost*> g_combatEffectHost{nullptr};

}  // namespace

void SetCombatEffectHost(CombatEffectHost* host)
{
    g_combatEffectHost.store(host, std::memory_order_release);
}

CombatEffectHost* GetCombatEffectHost()
{
    return g_combatEffectHost.load(std::memory_order_acquire);
}
