#pragma once
// CharacterStatePool: the pool of character states. One instance, created by the world-system
// builder and reached through g_characterStatePool from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CharacterStatePool : public WorldObject<CharacterStatePool> {
public:
    CharacterStatePool() = default;
    ~CharacterStatePool() override;
};

extern CharacterStatePool* g_characterStatePool;
