#pragma once
// The clock reading the game frame measures its budgets with (1/300000 s units).
#include <cstdint>

int64_t ReadFrameClock();
