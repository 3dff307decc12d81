#include "story/ItemInventory.h"

ItemInventory* g_itemInventory = nullptr;

ItemInventory::~ItemInventory()
{
    g_itemInventory = nullptr;
}

bool ItemInventory::AddItem(uint32_t itemId, uint32_t count, uint8_t, uint8_t, uint8_t)
{
    if (itemId == 0 || count == 0) {
        return false;
    }
    m_counts[itemId] += static_cast<int32_t>(count);
    return true;
}

int32_t ItemInventory::GetItemCount(uint32_t itemId) const
{
    auto it = m_counts.find(itemId);
    return it == m_counts.end() ? 0 : it->second;
}
