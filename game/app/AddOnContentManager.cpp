#include "game/app/AddOnContentManager.h"

#include <algorithm>
#include <cstring>

#include "data/resource/ResourceManager.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "game/services/AddOnContentListener.h"
#include "gameplay/EquippedItems.h"
#include "save/GameData.h"
#include "save/GameSaveBlocks.h"
#include "story/ItemInventory.h"

AddOnContentManager* g_addOnContentManager = nullptr;

namespace {

constexpr int32_t kSaveNotFound = static_cast<int32_t>(0x9615000D);
constexpr uint32_t kSaveUsedSecondAddOn = 0x8;
constexpr uint32_t kSaveUsedThirdAddOn = 0x10;
constexpr uint32_t kSaveUsedFirstAddOn = 0x80;
constexpr uint32_t kSaveDemoCompatible = 0x10000;
constexpr uint32_t kSaveDemoRestricted = 0x20000;

// System flag bits of the notices already shown.
constexpr uint32_t kShownSecondMissing = 0x80;
constexpr uint32_t kShownThirdMissing = 0x100;
constexpr uint32_t kShownSecondInstalled = 0x800;
constexpr uint32_t kShownThirdInstalled = 0x1000;

const DataTable* FindManagedTable(uint32_t tableId)
{
    DataTableManager* manager = DataTableManager::Get();
    if (manager == nullptr) {
        return nullptr;
    }
    const DataTable* table = manager->FindTable(tableId);
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

AddOnContentManager::TableLookup g_tableLookup = &FindManagedTable;

uint32_t Word(const void* record, uint32_t index)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + index * 4, sizeof(value));
    return value;
}

uint16_t Half(const void* record, uint32_t offset)
{
    uint16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(value));
    return value;
}

uint8_t Byte(const void* record, uint32_t offset)
{
    return static_cast<const uint8_t*>(record)[offset];
}

// The zero-terminated name at a byte offset of the record, copied into `out` (cut to fit);
// the offset and the scan stay inside the table's largest record.
uint32_t ReadName(const DataTable& table, const void* record, uint32_t offset, char* out, uint32_t capacity)
{
    out[0] = '\0';
    const uint64_t limit = table.LargestRecord();
    if (offset == 0 || offset >= limit) {
        return 0;
    }
    const char* text = static_cast<const char*>(record) + offset;
    const uint64_t room = limit - offset;
    uint32_t length = 0;
    while (length < room && text[length] != '\0' && length + 1 < capacity) {
        out[length] = text[length];
        ++length;
    }
    out[length] = '\0';
    return length;
}

// Item rows of table 1009.
struct AddOnItemRow {
    uint32_t rowId;
    uint16_t kind;
    uint32_t value;
    uint32_t itemId;
};

bool ReadItemRow(const DataRow* row, AddOnItemRow* out)
{
    if (row == nullptr || row->IsEmpty()) {
        return false;
    }
    const void* record = row->GetData();
    if (record == nullptr || !row->GetKey(&out->rowId)) {
        return false;
    }
    out->kind = Half(record, 16);
    out->value = Word(record, 5);
    out->itemId = Word(record, 3);
    return true;
}

template <class Fn>
void ForEachItemRow(Fn&& fn)
{
    const DataTable* table = g_tableLookup(AddOnContentManager::kAddOnItemTable);
    if (table == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < table->RowCount(); ++i) {
        AddOnItemRow item;
        if (ReadItemRow(table->GetRowAt(i), &item) && !fn(item)) {
            return;
        }
    }
}

bool FindItemRow(uint32_t rowId, AddOnItemRow* out)
{
    const DataTable* table = g_tableLookup(AddOnContentManager::kAddOnItemTable);
    return table != nullptr && ReadItemRow(table->FindRow(rowId), out);
}

}  // namespace

void AddOnContentManager::SetTableLookup(TableLookup lookup)
{
    g_tableLookup = lookup != nullptr ? lookup : &FindManagedTable;
}

AddOnContentManager::AddOnContentManager()
{
    SetAddOnContentHub(this);
}

AddOnContentManager::~AddOnContentManager()
{
    if (GetAddOnContentHub() == this) {
        SetAddOnContentHub(nullptr);
    }
    g_addOnContentManager = nullptr;
}

bool AddOnContentManager::Initialize()
{
    if (g_gameData != nullptr) {
        g_gameData->AddListener(this);
    }
    return true;
}

void AddOnContentManager::Shutdown()
{
    if (g_gameData != nullptr) {
        g_gameData->RemoveListener(this);
    }
}

void AddOnContentManager::RemoveListener(AddOnContentListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

GameSaveBlocks* AddOnContentManager::LiveBlocks() const
{
    return g_gameData != nullptr ? &g_gameData->SaveBlocks() : nullptr;
}

void AddOnContentManager::RegisterContentPaths()
{
    ResourceManager* resources = ResourceManager::Get();
    const DataTable* groups = g_tableLookup(kContentGroupTable);
    if (resources == nullptr || groups == nullptr) {
        return;
    }
    const DataTable* members = g_tableLookup(kContentMemberTable);
    std::vector<FileGroupEntry> entries;
    for (uint64_t i = 0; i < groups->RowCount(); ++i) {
        const DataRow* row = groups->GetRowAt(i);
        const void* record = row != nullptr ? row->GetData() : nullptr;
        if (record == nullptr) {
            continue;
        }
        // The resource manager keeps the name pointer: it points into the loaded table, which
        // stays loaded while the game runs.
        const uint32_t nameOffset = Word(record, 2);
        const uint32_t groupId = Word(record, 3);
        const uint64_t limit = groups->LargestRecord();
        if (groupId == 0 || nameOffset == 0 || nameOffset >= limit) {
            continue;
        }
        const char* name = static_cast<const char*>(record) + nameOffset;
        if (memchr(name, '\0', static_cast<size_t>(limit - nameOffset)) == nullptr || name[0] == '\0') {
            continue;
        }
        entries.clear();
        for (uint64_t m = 0; members != nullptr && m < members->RowCount(); ++m) {
            const DataRow* memberRow = members->GetRowAt(m);
            const void* member = memberRow != nullptr ? memberRow->GetData() : nullptr;
            if (member == nullptr || Word(member, 2) != groupId) {
                continue;
            }
            FileGroupEntry entry;
            entry.length = ReadName(*members, member, Word(member, 1), entry.name, sizeof(entry.name));
            entry.flag = Byte(member, 12);
            entries.push_back(entry);
        }
        // A name registered already is refused and reported by the manager; go on with the rest.
        (void)resources->RegisterFileGroup(name, entries.data(), static_cast<uint32_t>(entries.size()));
    }
}

bool AddOnContentManager::IsAddOnInstalled(uint32_t number) const
{
    // The row is looked up as the content table would be read for it; no add-on beyond the
    // first counts as installed in this program.
    (void)g_tableLookup(kContentGroupTable);
    (void)number;
    return false;
}

void AddOnContentManager::OnDataTablesReady()
{
    m_flags = kFirstAddOnPresent;
    if (IsAddOnInstalled(2)) {
        m_flags |= kSecondAddOnInstalled;
    }
    if (IsAddOnInstalled(3)) {
        m_flags |= kThirdAddOnInstalled;
    }
    if (DataTableManager* manager = DataTableManager::Get()) {
        manager->ExemptTable(kContentGroupTable);
        manager->ExemptTable(kAddOnItemTable);
        manager->ExemptTable(kContentMemberTable);
    }
    EnableContentGroups();
}

std::vector<uint32_t> AddOnContentManager::ContentIdsToEnable(uint32_t flags)
{
    std::vector<uint32_t> ids = {10080, 10040, 10092};
    if ((flags & kFirstAddOnPresent) != 0) {
        ids.push_back(10010);
    }
    ids.push_back(10060);
    if ((flags & kSecondAddOnInstalled) != 0) {
        ids.push_back(10020);
    }
    ids.push_back(10070);
    if ((flags & kThirdAddOnInstalled) != 0) {
        ids.push_back(10030);
    }
    ids.push_back(10050);
    return ids;
}

void AddOnContentManager::EnableContentGroups()
{
    DataTableManager* manager = DataTableManager::Get();
    if (manager == nullptr) {
        return;
    }
    manager->DisableTaggedRows();
    for (uint32_t id : ContentIdsToEnable(m_flags)) {
        manager->EnableRowsWithTag(id);
    }
}

bool AddOnContentManager::EvaluateContentCondition(uint16_t kind, uint32_t value) const
{
    switch (kind) {
    case kConditionInstalled:
        return IsAddOnInstalled(value);
    case kConditionContent:
        switch (value) {
        case 1:
            return (m_flags & kFirstAddOnPresent) != 0;
        case 2:
        case 4:
            return true;
        case 3:
            return (m_flags & kSecondAddOnInstalled) != 0;
        case 5:
            return (m_flags & kThirdAddOnInstalled) != 0;
        case 6:
            return (m_flags & (kSecondAddOnInstalled | kThirdAddOnInstalled)) != 0;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool AddOnContentManager::IsContentConditionFlagged(uint16_t kind, uint32_t value) const
{
    if (kind != kConditionContent) {
        return false;
    }
    const DataTable* table = g_tableLookup(kContentConditionTable);
    const DataRow* row = table != nullptr ? table->FindRow(value) : nullptr;
    const void* record = row != nullptr && !row->IsEmpty() ? row->GetData() : nullptr;
    return record != nullptr && Byte(record, 4) != 0;
}

void AddOnContentManager::SyncAddOnItems(GameSaveBlocks& blocks, bool notify)
{
    ForEachItemRow([&](const AddOnItemRow& item) {
        const bool available = EvaluateContentCondition(item.kind, item.value);
        const bool recorded = blocks.dlcItems.Find(item.rowId) >= 0;
        if (available && !recorded) {
            // With all records in use the item stays unrecorded.
            (void)blocks.dlcItems.Insert(item.rowId);
        } else if (!available && recorded && notify) {
            blocks.dlcItems.Remove(item.rowId);
            bool released = false;
            for (AddOnContentListener* listener : m_listeners) {
                released = listener->ReleasesItem(blocks, item.itemId) || released;
            }
            if (released) {
                for (AddOnContentListener* listener : m_listeners) {
                    listener->OnItemReleased(blocks, item.itemId);
                }
            }
        }
        return true;
    });
    if (notify && (m_flags & kFirstAddOnPresent) == 0 && (blocks.flags & GameSaveBlocks::kUsedFirstAddOn) != 0) {
        for (AddOnContentListener* listener : m_listeners) {
            listener->OnFirstAddOnRemoved(blocks, 0);
        }
    }
}

void AddOnContentManager::OnNewGame(GameSaveBlocks& blocks)
{
    SyncAddOnItems(blocks, true);
}

void AddOnContentManager::OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options)
{
    SyncAddOnItems(blocks, true);
    if (options != nullptr && options[0] != 0) {
        // Granted marks cleared: the items are given again.
        DlcItemListData& items = blocks.dlcItems;
        for (uint32_t i = 0; i < items.pairCount && i < DlcItemListData::kRecordCount; ++i) {
            const uint32_t index = items.pairs[i].recordIndex;
            if (index < DlcItemListData::kRecordCount) {
                items.status[index] = DlcItemListData::kRecorded;
            }
        }
        m_grantedUnrecorded.clear();
    }
    for (AddOnContentListener* listener : m_listeners) {
        listener->OnItemsReset(blocks);
    }
}

bool AddOnContentManager::GrantAddOnItem(uint32_t rowId)
{
    GameSaveBlocks* blocks = LiveBlocks();
    const int32_t record = blocks != nullptr ? blocks->dlcItems.Find(rowId) : -1;
    const bool recorded = record >= 0 && record < static_cast<int32_t>(DlcItemListData::kRecordCount);
    if (recorded) {
        uint32_t& status = blocks->dlcItems.status[record];
        if ((status & DlcItemListData::kGranted) != 0) {
            return true;
        }
        status |= DlcItemListData::kGranted;
    } else {
        // A row without a record (every record in use) has nowhere to keep its granted mark:
        // remember it here so that it is given once, not on every call.
        if (std::find(m_grantedUnrecorded.begin(), m_grantedUnrecorded.end(), rowId) != m_grantedUnrecorded.end()) {
            return true;
        }
    }
    AddOnItemRow item;
    if (!FindItemRow(rowId, &item) || g_itemInventory == nullptr) {
        return false;
    }
    const bool given = g_itemInventory->AddItem(item.itemId, 1, 1, 0, 1);
    if (given && !recorded) {
        m_grantedUnrecorded.push_back(rowId);
    }
    return given;
}

bool AddOnContentManager::HasAddOnItem(uint32_t rowId) const
{
    if (m_platform.demoMode) {
        return false;
    }
    const GameSaveBlocks* blocks = LiveBlocks();
    return blocks != nullptr && blocks->dlcItems.Find(rowId) >= 0;
}

bool AddOnContentManager::HasAnyAddOnContent() const
{
    const GameSaveBlocks* blocks = LiveBlocks();
    if (m_platform.demoMode || blocks == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < blocks->dlcItems.pairCount && i < DlcItemListData::kRecordCount; ++i) {
        if (HasAddOnItem(blocks->dlcItems.pairs[i].rowId)) {
            return true;
        }
    }
    return false;
}

bool AddOnContentManager::IsAddOnItemInUse(uint32_t rowId) const
{
    AddOnItemRow item;
    if (!FindItemRow(rowId, &item) || item.itemId == 0) {
        return false;
    }
    return (g_itemInventory != nullptr && g_itemInventory->GetItemCount(item.itemId) > 0) ||
           IsItemEquipped(item.itemId);
}

uint32_t AddOnContentManager::FindUnavailableAddOnItem(GameSaveBlocks& blocks, uint32_t mode, uint32_t value)
{
    uint32_t found = 0;
    ForEachItemRow([&](const AddOnItemRow& item) {
        if (EvaluateContentCondition(item.kind, item.value) || blocks.dlcItems.Find(item.rowId) < 0 ||
            item.itemId == 0) {
            return true;
        }
        bool used = false;
        for (AddOnContentListener* listener : m_listeners) {
            if (listener->UsesItem(blocks, item.itemId)) {
                used = true;
                break;
            }
        }
        if (!used) {
            return true;
        }
        bool matches = false;
        switch (mode) {
        case 0:
            matches = true;
            break;
        case 1:
            matches = !IsContentConditionFlagged(item.kind, item.value);
            break;
        case 2:
            matches = IsContentConditionFlagged(item.kind, item.value);
            break;
        case 3:
            matches = item.kind == kConditionContent && item.value == value;
            break;
        default:
            break;
        }
        if (matches) {
            found = item.rowId;
            return false;
        }
        return true;
    });
    return found;
}

bool AddOnContentManager::CheckSaveCompatibility(LoadedSave& save, uint32_t* messageId, uint8_t option)
{
    auto refuse = [&](uint32_t id) {
        if (messageId != nullptr) {
            *messageId = id;
        }
        return false;
    };
    auto warn = [&](uint32_t id) {
        if (messageId != nullptr) {
            *messageId = id;
        }
    };
    if (save.loadResult == kSaveNotFound || save.blockSignature != LoadedSave::kBlockSignature) {
        return refuse(kMessageSaveDamaged);
    }
    if (save.loadResult < 0) {
        return refuse(kMessageSaveUnreadable);
    }
    if (m_platform.demoMode) {
        if ((save.flags & kSaveDemoCompatible) == 0) {
            return refuse(kMessageSaveUnreadable);
        }
        if ((save.flags & kSaveDemoRestricted) != 0) {
            return refuse(option != 0 ? kMessageNotForDemoAlternative : kMessageNotForDemo);
        }
    }
    if ((save.flags & kSaveUsedThirdAddOn) != 0 && (m_flags & kThirdAddOnInstalled) == 0) {
        return refuse(kMessageNeedsThirdAddOn);
    }
    if ((save.flags & kSaveUsedSecondAddOn) != 0 && (m_flags & kSecondAddOnInstalled) == 0) {
        return refuse(kMessageNeedsSecondAddOn);
    }
    if (save.buildNumber != 0 && save.buildNumber > m_platform.buildNumber) {
        warn(kMessageNewerBuild);
    }
    if (FindUnavailableAddOnItem(save.blocks, 0, 0) != 0) {
        warn(kMessageItemsUnavailable);
    }
    if ((save.flags & kSaveUsedFirstAddOn) != 0 && (m_flags & kFirstAddOnPresent) == 0) {
        if ((save.blocks.characterSkins.flags & CharacterSkinData::kConditionHeld) != 0 || FindUnavailableAddOnItem(save.blocks, 3, 1) != 0) {
            warn(kMessageFirstAddOnMissing);
        }
    }
    return true;
}

bool AddOnContentManager::QueueAddOnNotices(AddOnNoticeQueue& queue)
{
    if (g_gameData == nullptr) {
        return false;
    }
    uint32_t& shown = g_gameData->SystemFlags();
    const uint32_t before = shown;
    auto storefrontNotice = [&](uint32_t steam, uint32_t eos) {
        if (m_platform.steamActive) {
            queue.QueueNotice(steam);
        } else if (m_platform.eosActive) {
            queue.QueueNotice(eos);
        }
    };
    if ((m_flags & kSecondAddOnInstalled) == 0) {
        if ((shown & kShownSecondMissing) == 0) {
            storefrontNotice(232, 233);
            shown |= kShownSecondMissing;
        }
    } else if ((shown & kShownSecondInstalled) == 0) {
        queue.QueueNotice(205);
        shown |= kShownSecondInstalled;
    }
    if ((m_flags & kThirdAddOnInstalled) == 0) {
        if ((shown & kShownThirdMissing) == 0) {
            storefrontNotice(234, 235);
            shown |= kShownThirdMissing;
        }
    } else if ((shown & kShownThirdInstalled) == 0) {
        queue.QueueNotice(223);
        shown |= kShownThirdInstalled;
    }
    return shown != before;
}
