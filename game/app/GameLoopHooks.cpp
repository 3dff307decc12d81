#include "game/app/GameLoopHooks.h"

void GameLoopHooks::Update(DeltaTimer& timer)
{
    // The interactive objects, AI groups, combat slots, AI queries, flow components and the
    // battle-result countdown are advanced here once those systems exist.
    (void)timer;
}
