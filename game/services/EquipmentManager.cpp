#include "game/services/EquipmentManager.h"

#include "game/services/CharacterSkinSystem.h"
#include "game/services/EquipmentWorld.h"
#include "game/services/ItemRows.h"
#include "game/services/ServiceRows.h"
#include "save/GameData.h"

EquipmentManager* g_equipmentManager = nullptr;

namespace {

EquipmentWorld* g_equipmentWorld = nullptr;

constexpr uint32_t kCharacterTable = 26;
constexpr uint32_t kSharedResourcesByte = 193;
constexpr uint32_t kWeaponCategory = 1;

// The inventory category each slot takes its items from.
constexpr uint32_t kSlotCategory[EquipmentManager::kSlotCount] = {1, 2, 3, 4, 4, 4};

bool IsAccessorySlot(uint32_t slot)
{
    return slot >= 3 && slot < EquipmentManager::kSlotCount;
}

// The best-ranked weapon of the blocks' item list that may be chosen automatically; the first
// met wins among equal ranks. 0 when there is none.
uint32_t BestBlockWeapon(const GameSaveBlocks& blocks)
{
    std::vector<InventoryEntry> weapons;
    g_equipmentWorld->GetCategoryList(&blocks, kWeaponCategory, &weapons);
    uint32_t best = 0;
    uint64_t bestRank = 0;
    for (const InventoryEntry& entry : weapons) {
        const DataRow* row = FindEquipmentRow(entry.itemId);
        if (entry.count <= 0 || ServiceRowByte(row, EquipmentManager::kAutomaticByte) == 0)
            continue;
        const uint64_t rank = EquipmentScore(row, entry.itemId);
        if (best == 0 || rank > bestRank) {
            best = entry.itemId;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace

uint64_t EquipmentScore(const DataRow* row, uint32_t itemId)
{
    if (itemId == 0 || row == nullptr)
        return 0;
    // The two ranking values make the rank (in the units the table gives them); the item id
    // sits below them and only orders items whose ranking values are equal, so an item id can
    // never outweigh a better ranking value.
    const auto ranked = [itemId](uint32_t first, uint32_t second) {
        const uint64_t values = static_cast<uint64_t>(first) * 1000u + second;
        return (values < 0xFFFFFFFFull ? values : 0xFFFFFFFFull) << 32 | itemId;
    };
    switch (ServiceRowWord(row, EquipmentManager::kTypeWord)) {
    case EquipmentManager::kTypeWeapon:
        return ranked(ServiceRowWord(row, 3), ServiceRowWord(row, 5));
    case EquipmentManager::kTypeAccessory:
        return ServiceRowWord(row, EquipmentManager::kAccessoryRankWord);
    default:
        return ranked(ServiceRowWord(row, 4), ServiceRowWord(row, 21));
    }
}

uint32_t GetWeaponModelId(uint32_t mode)
{
    const GameSaveBlocks* blocks = g_gameData != nullptr ? &g_gameData->SaveBlocks() : nullptr;
    const uint32_t skin = blocks != nullptr ? blocks->weaponSkins.selectedSkinId : 0;
    if (skin != 0 && g_characterSkinSystem != nullptr && g_characterSkinSystem->IsWeaponSkinAvailable(skin)) {
        const uint32_t item = ServiceRowWord(FindServiceRow(CharacterSkinSystem::kWeaponSkinTable, skin), 2);
        const uint32_t model = ServiceRowWord(FindEquipmentRow(item), EquipmentManager::kModelWord);
        if (model != 0)
            return model;
    }
    if (g_equipmentWorld == nullptr)
        return 0;
    return ServiceRowWord(FindEquipmentRow(g_equipmentWorld->GetEquippedItemId(0, mode)), EquipmentManager::kModelWord);
}

EquipmentManager::~EquipmentManager()
{
    if (g_equipmentWorld != nullptr) {
        if (m_currentKey != 0)
            g_equipmentWorld->ReleaseResource(m_currentKey);
        if (m_nextKey != 0)
            g_equipmentWorld->ReleaseResource(m_nextKey);
    }
    g_equipmentManager = nullptr;
}

void EquipmentManager::SetWorld(EquipmentWorld* world)
{
    g_equipmentWorld = world;
}

EquipmentWorld* EquipmentManager::GetWorld()
{
    return g_equipmentWorld;
}

bool EquipmentManager::Initialize()
{
    if (g_equipmentWorld != nullptr && !m_attached) {
        g_equipmentWorld->Attach(*this);
        m_attached = true;
    }
    if (AddOnContentHub* hub = GetAddOnContentHub())
        hub->AddListener(this);
    return true;
}

void EquipmentManager::Shutdown()
{
    if (g_equipmentWorld != nullptr && m_attached)
        g_equipmentWorld->Detach(*this);
    m_attached = false;
    if (AddOnContentHub* hub = GetAddOnContentHub())
        hub->RemoveListener(this);
}

bool EquipmentManager::EquipSlot(uint32_t slot, uint32_t itemId)
{
    if (g_gameData == nullptr || slot >= kSlotCount)
        return false;
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    const bool second = g_equipmentWorld != nullptr && g_equipmentWorld->GetPartyRowFlag();
    (second ? blocks.equipmentSecondSet : blocks.equipmentSlots)[slot] = itemId;
    ApplyEquipment(slot);
    return true;
}

void EquipmentManager::ApplyEquipment(uint32_t)
{
    RefreshWeaponModel();
    if (g_equipmentWorld != nullptr)
        g_equipmentWorld->UpdateLeaderParameters();
}

void EquipmentManager::EquipBestItems()
{
    if (g_equipmentWorld == nullptr)
        return;
    std::vector<InventoryEntry> entries;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        const uint32_t equipped = g_equipmentWorld->GetEquippedItemId(slot, 0);
        const DataRow* equippedRow = FindEquipmentRow(equipped);
        if (equipped != 0 && ServiceRowByte(equippedRow, kKeepByte) != 0)
            continue;
        uint32_t best = equipped;
        uint64_t bestRank = EquipmentScore(equippedRow, equipped);
        entries.clear();
        g_equipmentWorld->GetCategoryList(nullptr, kSlotCategory[slot], &entries);
        for (const InventoryEntry& entry : entries) {
            const DataRow* row = FindEquipmentRow(entry.itemId);
            if (entry.count <= 0 || ServiceRowByte(row, kAutomaticByte) == 0)
                continue;
            if (IsAccessorySlot(slot)) {
                bool taken = false;
                for (uint32_t other = 3; other < kSlotCount; ++other)
                    taken = taken || g_equipmentWorld->GetEquippedItemId(other, 0) == entry.itemId;
                if (taken)
                    continue;
            }
            const uint64_t rank = EquipmentScore(row, entry.itemId);
            if (rank > bestRank) {
                best = entry.itemId;
                bestRank = rank;
            }
        }
        if (best == equipped)
            continue;
        if (equipped != 0)
            g_equipmentWorld->AddItemSilently(equipped, 1);
        EquipSlot(slot, best);
        g_equipmentWorld->RemoveItem(best, 1);
    }
}

bool EquipmentManager::IsNextModelLoaded() const
{
    return m_nextKey != 0 && g_equipmentWorld != nullptr && g_equipmentWorld->IsResourceLoaded(m_nextKey);
}

void EquipmentManager::SetCurrentKey(uint32_t key)
{
    if (key == m_currentKey)
        return;
    if (g_equipmentWorld != nullptr) {
        if (key != 0)
            g_equipmentWorld->AcquireResource(key);
        if (m_currentKey != 0)
            g_equipmentWorld->ReleaseResource(m_currentKey);
    }
    m_currentKey = key;
}

void EquipmentManager::SetNextKey(uint32_t key)
{
    if (key == m_nextKey)
        return;
    if (g_equipmentWorld != nullptr) {
        if (key != 0)
            g_equipmentWorld->AcquireResource(key);
        if (m_nextKey != 0)
            g_equipmentWorld->ReleaseResource(m_nextKey);
    }
    m_nextKey = key;
}

void EquipmentManager::CancelPendingCreation()
{
    if (m_pendingCreation != 0 && g_equipmentWorld != nullptr)
        g_equipmentWorld->CancelQueuedCreation(m_pendingCreation);
    m_pendingCreation = 0;
}

bool EquipmentManager::SpawnWeaponEntity()
{
    if (m_nextKey == 0 || g_equipmentWorld == nullptr)
        return false;
    CancelPendingCreation();
    uint32_t leaderOrigin = 0;
    const uint32_t leader = g_equipmentWorld->GetLeaderEntity(&leaderOrigin);
    if (leader == 0 || !g_equipmentWorld->EntityExists(leader))
        return false;
    if ((leaderOrigin >> 24) == 1 &&
        ServiceRowByte(FindServiceRow(kCharacterTable, leaderOrigin & 0xFFFFFF), kSharedResourcesByte) == 0)
        return false;
    if (!g_equipmentWorld->IsResourceLoaded(m_nextKey)) {
        m_pendingCreation = g_equipmentWorld->QueueWeaponCreation(m_nextKey, leader);
        return true;
    }
    return g_equipmentWorld->CreateWeaponNow(m_nextKey, leader);
}

void EquipmentManager::OnWeaponEntityCreated(uint32_t entityId)
{
    if (entityId != 0 && g_equipmentWorld != nullptr) {
        bool taken = false;
        const uint32_t previous = g_equipmentWorld->SetLeaderWeapon(entityId, &taken);
        // A weapon the leader took stays, even when it had none before (its first weapon);
        // destroying it would leave the leader holding the id of a destroyed entity.
        if (!taken)
            g_equipmentWorld->DestroyEntity(entityId);
        else if (previous != 0 && g_equipmentWorld->EntityExists(previous))
            g_equipmentWorld->ReplaceWeapon(entityId, previous);
    }
    // The current reference takes over the next one's resource.
    if (m_currentKey != 0 && g_equipmentWorld != nullptr)
        g_equipmentWorld->ReleaseResource(m_currentKey);
    m_currentKey = m_nextKey;
    m_nextKey = 0;
    m_pendingCreation = 0;
}

void EquipmentManager::RefreshWeaponModel()
{
    if (!m_active)
        return;
    SetCurrentKey(WeaponModelKey(GetWeaponModelId(0)));
}

void EquipmentManager::RequestWeaponModel()
{
    const uint32_t model = GetWeaponModelId(0);
    if (model != 0)
        SetCurrentKey(WeaponModelKey(model));
    m_active = 1;
}

void EquipmentManager::ReleaseWeaponModels()
{
    CancelPendingCreation();
    SetNextKey(0);
    SetCurrentKey(0);
    m_active = 0;
}

void EquipmentManager::OnPartyChanged()
{
    if (!m_active)
        return;
    SetNextKey(0);
    const uint32_t key = WeaponModelKey(GetWeaponModelId(0));
    if (key == m_currentKey)
        return;
    if (key != 0) {
        SetNextKey(key);
        SpawnWeaponEntity();
    } else {
        SetCurrentKey(0);
    }
}

void EquipmentManager::OnNewGame(GameSaveBlocks& blocks)
{
    for (uint32_t slot = 0; slot < 3; ++slot)
        blocks.equipmentSlots[slot] = kNewGameSlots[slot];
    for (uint32_t& word : blocks.equipmentFollow)
        word = GameSaveBlocks::kFollowsAlternateSet;
}

void EquipmentManager::OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options)
{
    if (options != nullptr && options[0] != 0) {
        for (uint32_t& slot : blocks.equipmentSecondSet)
            slot = 0;
    }
}

bool EquipmentManager::ReleasesItem(GameSaveBlocks& blocks, uint32_t itemId)
{
    if (itemId == 0)
        return false;
    bool held = false;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (blocks.equipmentSlots[slot] != itemId)
            continue;
        held = true;
        if (slot != 0 || g_equipmentWorld == nullptr) {
            blocks.equipmentSlots[slot] = 0;
            continue;
        }
        uint32_t replacement = BestBlockWeapon(blocks);
        std::vector<InventoryEntry> weapons;
        g_equipmentWorld->GetCategoryList(&blocks, kWeaponCategory, &weapons);
        if (replacement != 0) {
            for (const InventoryEntry& entry : weapons) {
                if (entry.itemId == replacement)
                    g_equipmentWorld->SetBlockItemCount(blocks, replacement, entry.count - 1);
            }
        } else {
            replacement = g_equipmentWorld->GetBlocksMode(blocks) == 2 ? kDefaultWeaponOfMode2 : kDefaultWeapon;
            bool listed = false;
            for (const InventoryEntry& entry : weapons)
                listed = listed || entry.itemId == replacement;
            if (!listed)
                g_equipmentWorld->SetBlockItemCount(blocks, replacement, 0);
        }
        blocks.equipmentSlots[slot] = replacement;
    }
    return held;
}

bool EquipmentManager::UsesItem(GameSaveBlocks& blocks, uint32_t itemId)
{
    if (itemId == 0)
        return false;
    for (uint32_t slot : blocks.equipmentSlots) {
        if (slot == itemId)
            return true;
    }
    return false;
}
