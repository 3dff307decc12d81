#pragma once
// The effective difficulty of the current play: 1 to 3 (4 or 5 while the stage mode runs). Kept
// as set by whoever starts the play until the play settings own it. Main thread only.
#include <cstdint>

uint32_t GetDifficultyLevel();
void SetDifficultyLevel(uint32_t level);
// The tier byte (byte 56) of the difficulty's row in data table 577; 0 without the row.
uint8_t GetDifficultyTier(uint32_t level);
