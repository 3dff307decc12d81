#pragma once
// Questions about the equipment saved in the game data.
#include <cstdint>

// True when one of the six equipment slots of the saved game data holds the item.
bool IsItemEquipped(uint32_t itemId);

// The item id in equipment slot 0 to 5 of the saved game data (0: empty, or a slot out of
// range). The mode selects fixed sets of special characters; every mode reads the saved slots
// so far.
uint32_t GetEquippedItemId(uint32_t slot, uint32_t mode);

// Column 18 summed over the equipped items whose equipment row (data table 370) has column 10
// equal to the bonus type. Only the sum over every item of the type (parameter 0) is kept so
// far.
uint32_t SumEquipmentBonus(uint32_t bonusType);
