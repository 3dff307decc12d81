#pragma once
// Gameplay suspension: while suspended, the magic, character and effect components and the player
// controller stand still; the interrupt byte also cuts off running battle actions. Kept as the
// last request until those components read it. Main thread only.
#include <cstdint>

struct GameplaySuspension {
    uint8_t suspend = 0;
    uint8_t interrupt = 0;
};

void SetGameplaySuspended(const GameplaySuspension& request);
GameplaySuspension GetGameplaySuspension();
