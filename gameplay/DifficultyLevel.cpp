#include "gameplay/DifficultyLevel.h"

namespace {

uint32_t g_difficultyLevel = 1;

}  // namespace

uint32_t GetDifficultyLevel() { return g_difficultyLevel; }

void SetDifficultyLevel(uint32_t level) { g_difficultyLevel = level; }
