#include "story/Money.h"

#include "save/GameData.h"

uint32_t AddMoney(uint32_t amount)
{
    if (g_gameData == nullptr) {
        return 0;
    }
    uint32_t& money = g_gameData->SaveBlocks().money;
    const uint64_t sum = uint64_t(money) + amount;
    money = sum > kMaxMoney ? kMaxMoney : static_cast<uint32_t>(sum);
    return money;
}
