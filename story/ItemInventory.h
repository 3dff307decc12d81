#pragma once
// ItemInventory: the party's items by item id. One instance, created by the world-system builder
// and reached through g_itemInventory until the destroy pass. Main thread only.
#include <cstdint>
#include <map>

#include "game/world/WorldObject.h"

class ItemInventory : public WorldObject<ItemInventory> {
public:
    ItemInventory() = default;
    ~ItemInventory() override;

    // Adds `count` of the item; false for item id 0 or a count of 0. The option bytes (notify,
    // mark as new, count towards statistics) are kept for the item's notice.
    bool AddItem(uint32_t itemId, uint32_t count, uint8_t notify = 0, uint8_t markNew = 0, uint8_t countStats = 0);
    int32_t GetItemCount(uint32_t itemId) const;
    // Sets the item's count (an item id of 0 is ignored).
    void SetItemCount(uint32_t itemId, int32_t count);
    // Refreshes the difficulty-dependent items of a category; the last refresh of each category
    // is kept as {difficulty, flag}.
    void RefreshDifficultyItems(uint32_t category, uint32_t difficulty, uint8_t flag);
    struct DifficultyRefresh {
        uint32_t difficulty = 0;
        uint8_t flag = 0;
        bool done = false;
    };
    DifficultyRefresh GetDifficultyRefresh(uint32_t category) const;

private:
    std::map<uint32_t, int32_t> m_counts;
    std::map<uint32_t, DifficultyRefresh> m_refreshes;
};

extern ItemInventory* g_itemInventory;
