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

void ItemInventory::SetItemCount(uint32_t itemId, int32_t count)
{
    if (itemId != 0) {
        m_counts[itemId] = count;
    }
}

void ItemInventory::RefreshDifficultyItems(uint32_t category, uint32_t difficulty, uint8_t flag)
{
    m_refreshes[category] = DifficultyRefresh{difficulty, flag, true};
}

ItemInventory::DifficultyRefresh ItemInventory::GetDifficultyRefresh(uint32_t category) const
{
    auto found = m_refreshes.find(category);
    return found != m_refreshes.end() ? found->second : DifficultyRefresh{};
}
