#pragma once
// Questions about the equipment saved in the game data.
#include <cstdint>

// True when one of the six equipment slots of the saved game data holds the item.
bool IsItemEquipped(uint32_t itemId);
