#include "vfx/LocatorEntryList.h"

#include <cassert>

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

LocatorEntryList::Entry* LocatorEntryList::Find(int32_t locatorValue, int32_t first, int32_t second)
{
    for (Entry& entry : m_entries) {
        if (entry.locatorValue == locatorValue && entry.arguments[0] == first && entry.arguments[1] == second) {
            return &entry;
        }
    }
    return nullptr;
}

bool LocatorEntryList::Stop(int32_t locatorValue, int32_t first, int32_t second)
{
    Entry* entry = Find(locatorValue, first, second);
    if (entry == nullptr) {
        return false;
    }
    entry->stopBits |= kStopRequested | kStopped;
    return true;
}

LocatorEntryList::Entry* StartLocatorEntry(LocatorEntryList* list, int32_t locatorValue, int32_t first, int32_t second,
                                           int32_t third, int32_t fourth, bool reuse)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(LocatorEntryList::kLocatorTable) : nullptr;
    const DataRow* row = table != nullptr ? table->FindRow(static_cast<uint32_t>(locatorValue)) : nullptr;
    if (list == nullptr || row == nullptr) {
        return nullptr;
    }
    LocatorEntryList::Entry* entry = reuse ? list->Find(locatorValue, first, second) : nullptr;
    if (entry == nullptr) {
        assert(list->m_entries.size() < LocatorEntryList::kMaxEntries && "locator entry list full");
        if (list->m_entries.size() >= LocatorEntryList::kMaxEntries) {
            return nullptr;
        }
        list->m_entries.emplace_back();
        entry = &list->m_entries.back();
        entry->locatorValue = locatorValue;
        entry->arguments[0] = first;
        entry->arguments[1] = second;
    }
    entry->row = row;
    entry->extra[0] = third;
    entry->extra[1] = fourth;
    entry->stopBits = 0;
    ++entry->starts;
    return entry;
}
