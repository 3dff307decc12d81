#pragma once
// The player's money in the game data.
#include <cstdint>

// The highest amount the game data holds.
constexpr uint32_t kMaxMoney = 999999999;

// Adds the amount straight to the game data's money counter, clamped to kMaxMoney (a sum past
// it, however large, also gives kMaxMoney), and answers the new value; 0 without game data.
uint32_t AddMoney(uint32_t amount);
