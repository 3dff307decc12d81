#include "game/services/CharacterSkinSystem.h"

#include <algorithm>

#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/loop/GameFrameClock.h"
#include "game/services/CharacterSkinWorld.h"
#include "game/services/EquipmentManager.h"
#include "game/services/ItemRows.h"
#include "game/services/ServiceRows.h"
#include "save/GameData.h"

CharacterSkinSystem* g_characterSkinSystem = nullptr;

namespace {

CharacterSkinWorld* g_skinWorld = nullptr;

// Word 25 of an equipment row: the weapon skin it shows.
constexpr uint32_t kEquipmentWeaponSkinWord = 25;
// The origin tables and the words naming the character id and variant, by origin kind.
struct SkinOriginTable {
    uint32_t kind;
    uint32_t tableId;
    uint32_t characterWord;
    uint32_t variantWord;
};
constexpr SkinOriginTable kSkinOriginTables[] = {
    {1, 26, 3, 4},
    {2, 37, 2, 3},
    {3, 28, 1, 2},
    {9, 540, 1, 2},
};

GameSaveBlocks* LiveSkinBlocks()
{
    return g_gameData != nullptr ? &g_gameData->SaveBlocks() : nullptr;
}

uint32_t WeaponSkinOfItem(uint32_t itemId)
{
    return ServiceRowWord(FindEquipmentRow(itemId), kEquipmentWeaponSkinWord);
}

bool IsValidWeaponSkin(uint32_t skinId)
{
    return ServiceRowWord(FindServiceRow(CharacterSkinSystem::kWeaponSkinTable, skinId), 2) != 0;
}

}  // namespace

const DataRow* FindCharacterSkinRow(uint32_t slot, uint32_t variantKey, uint32_t skinId)
{
    return FindServiceRowByTriple(CharacterSkinSystem::kSkinModelTable, slot, variantKey, skinId);
}

CharacterSkinSystem::CharacterSkinSystem() : m_requests(&m_listeners) {}

CharacterSkinSystem::~CharacterSkinSystem()
{
    const FrameDelegate* bound = FindFrameStep(FrameStep::kCharacterSkinSystemStep);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kCharacterSkinSystemStep);
    }
    g_characterSkinSystem = nullptr;
}

void CharacterSkinSystem::SetWorld(CharacterSkinWorld* world)
{
    g_skinWorld = world;
}

CharacterSkinWorld* CharacterSkinSystem::GetWorld()
{
    return g_skinWorld;
}

bool CharacterSkinSystem::Initialize()
{
    m_categoryMask = kCategoryMask;
    m_worldMask = kWorldMask;
    if (g_skinWorld != nullptr && !m_attached) {
        g_skinWorld->Attach(*this);
        m_attached = true;
    }
    if (AddOnContentHub* hub = GetAddOnContentHub()) {
        hub->AddListener(this);
    }
    FrameDelegate delegate;
    delegate.BindMember<CharacterSkinSystem, &CharacterSkinSystem::Update>(this);
    RegisterFrameStep(FrameStep::kCharacterSkinSystemStep, delegate);
    return true;
}

void CharacterSkinSystem::Shutdown()
{
    if (g_skinWorld != nullptr && m_attached) {
        g_skinWorld->Detach(*this);
    }
    m_attached = false;
    if (AddOnContentHub* hub = GetAddOnContentHub()) {
        hub->RemoveListener(this);
    }
    m_requests.ReleaseAll();
}

bool CharacterSkinSystem::FirstAddOnPresent() const
{
    const AddOnContentHub* hub = GetAddOnContentHub();
    return hub != nullptr && (hub->GetFlags() & AddOnContentHub::kFirstAddOnPresent) != 0;
}

bool CharacterSkinSystem::SkinConditionHolds() const
{
    return g_skinWorld != nullptr && g_skinWorld->IsConditionMet(kSkinCondition);
}

uint32_t CharacterSkinSystem::GetCharacterSkin(uint32_t slot) const
{
    const GameSaveBlocks* blocks = LiveSkinBlocks();
    if (blocks == nullptr || slot >= CharacterSkinData::kSlotCount || slot >= blocks->characterSkins.recordCount)
        return 0;
    return blocks->characterSkins.records[slot].skinId;
}

bool CharacterSkinSystem::IsSkinSlotUsable(uint32_t slot) const
{
    const DataRow* slotRow = FindServiceRow(kSlotTable, slot);
    if (slotRow != nullptr) {
        const uint32_t condition = ServiceRowWord(slotRow, 2);
        if (g_skinWorld == nullptr || !g_skinWorld->IsConditionMet(condition))
            return false;
    }
    return FirstAddOnPresent() && SkinConditionHolds();
}

bool CharacterSkinSystem::FindSkinModel(const DataRow* variantRow, bool needUsable, SkinModelKeys* out) const
{
    if (variantRow == nullptr || variantRow->GetData() == nullptr)
        return false;
    const uint32_t variantKey = ServiceRowWord(variantRow, kVariantSkinKeyWord);
    const uint32_t slot = ServiceRowWord(variantRow, kVariantSkinSlotWord);
    if (variantKey == 0)
        return false;
    const uint32_t skin = GetCharacterSkin(slot);
    if (skin == 0 || (needUsable && !IsSkinSlotUsable(slot)))
        return false;
    const DataRow* skinRow = FindCharacterSkinRow(slot, variantKey, skin);
    if (skinRow == nullptr)
        return false;
    uint32_t keys[2] = {};
    variantRow->CopyKeys(keys, 2);
    *out = {keys[0], keys[1], ServiceRowWord(skinRow, 2), ServiceRowWord(skinRow, 3)};
    return true;
}

bool CharacterSkinSystem::ResolveSkinModel(SkinModelKeys* out, const DataRow* variantRow) const
{
    return FindSkinModel(variantRow, true, out);
}

bool CharacterSkinSystem::IsSkinOfSlot(uint32_t slot, uint32_t originId) const
{
    const uint32_t kind = originId >> 24;
    for (const SkinOriginTable& origin : kSkinOriginTables) {
        if (origin.kind != kind)
            continue;
        const DataRow* row = FindServiceRow(origin.tableId, originId & 0xFFFFFF);
        const uint32_t characterId = ServiceRowWord(row, origin.characterWord);
        if (row == nullptr || characterId == 0)
            return false;
        const DataRow* variant = FindServiceRowByPair(kVariantTable, characterId, ServiceRowWord(row, origin.variantWord));
        return ServiceRowWord(variant, kVariantSkinKeyWord) != 0 && ServiceRowWord(variant, kVariantSkinSlotWord) == slot;
    }
    return false;
}

void CharacterSkinSystem::SetCharacterSkin(uint32_t slot, uint32_t skinId)
{
    GameSaveBlocks* blocks = LiveSkinBlocks();
    // The pending bits are one per slot: a slot beyond them could never be confirmed.
    if (blocks == nullptr || slot >= kSlotCount)
        return;
    const uint32_t oldSkin = GetCharacterSkin(slot);
    if (oldSkin == skinId)
        return;
    const uint64_t mapId = g_skinWorld != nullptr ? g_skinWorld->GetCurrentMapId() : 0;
    const bool active = (m_flags & kActive) != 0;
    if (active) {
        for (SkinListener* listener : m_listeners)
            listener->BeforeSlotChange(mapId, slot);
    }
    if (slot < blocks->characterSkins.recordCount)
        blocks->characterSkins.records[slot].skinId = skinId;
    if (active) {
        ApplySkinChange(slot, oldSkin, skinId);
        for (SkinListener* listener : m_listeners)
            listener->AfterSlotChange(mapId, slot);
        m_pendingSlots |= 1u << slot;
    }
}

void CharacterSkinSystem::ApplySkinChange(uint32_t slot, uint32_t oldSkin, uint32_t newSkin)
{
    if ((m_flags & kActive) == 0 || g_skinWorld == nullptr)
        return;
    std::vector<SkinnedEntity> entities;
    g_skinWorld->CollectSkinnedEntities(&entities);
    for (const SkinnedEntity& entity : entities) {
        const uint32_t variantKey = ServiceRowWord(entity.variantRow, kVariantSkinKeyWord);
        if (variantKey == 0 || ServiceRowWord(entity.variantRow, kVariantSkinSlotWord) != slot)
            continue;
        uint32_t keys[2] = {};
        entity.variantRow->CopyKeys(keys, 2);
        SkinKey key{entity.originId, keys[0], keys[1], 0, 0};
        if (oldSkin != 0) {
            if (const DataRow* row = FindCharacterSkinRow(slot, variantKey, oldSkin)) {
                key.modelId = ServiceRowWord(row, 2);
                key.modelSubId = ServiceRowWord(row, 3);
                m_requests.Release(key, false);
            }
        }
        if (newSkin != 0) {
            if (const DataRow* row = FindCharacterSkinRow(slot, variantKey, newSkin)) {
                key.modelId = ServiceRowWord(row, 2);
                key.modelSubId = ServiceRowWord(row, 3);
                m_requests.Acquire(key);
            }
        }
    }
}

bool CharacterSkinSystem::SkinKeyOf(uint32_t originId, const DataRow* variantRow, SkinKey* out) const
{
    // The construction gate asks for the stored skin whether or not it may show now.
    SkinModelKeys keys;
    if (!FindSkinModel(variantRow, false, &keys))
        return false;
    *out = {originId, keys.characterId, keys.variantId, keys.modelId, keys.modelSubId};
    return true;
}

void CharacterSkinSystem::CollectCharacterResources(uint32_t originId, const DataRow* variantRow)
{
    SkinKey key;
    if (SkinKeyOf(originId, variantRow, &key))
        m_requests.Acquire(key);
}

bool CharacterSkinSystem::AreCharacterResourcesReady(uint32_t originId, const DataRow* variantRow)
{
    SkinKey key;
    if (!SkinKeyOf(originId, variantRow, &key))
        return true;
    // A skin whose listeners load nothing has no request; like the frame step, count it loaded
    // rather than hold the entity back for ever.
    const SkinRequestMap::Entry* entry = m_requests.Find(key);
    if (entry == nullptr || (entry->request != nullptr && !entry->request->AreAllLoaded()))
        return false;
    return m_requests.IsRequestReady(key);
}

void CharacterSkinSystem::ReleaseCharacterResources(uint32_t originId, const DataRow* variantRow)
{
    SkinKey key;
    if (SkinKeyOf(originId, variantRow, &key))
        m_requests.Release(key, false);
}

void CharacterSkinSystem::OnEntityCreated(uint32_t layoutId)
{
    if (m_recreation.empty() || layoutId == 0)
        return;
    auto found = std::find(m_recreation.begin(), m_recreation.end(), layoutId);
    if (found != m_recreation.end())
        m_recreation.erase(found);
}

void CharacterSkinSystem::RebuildSkinnedEntities()
{
    if ((m_flags & kActive) == 0)
        return;
    m_recreation.clear();
    if (g_skinWorld == nullptr)
        return;
    std::vector<SkinnedEntity> entities;
    g_skinWorld->CollectSkinnedEntities(&entities);
    std::vector<uint32_t> doomed;
    bool respawnParty = false;
    for (const SkinnedEntity& entity : entities) {
        if (entity.variantRow == nullptr)
            continue;
        SkinModelKeys keys;
        if (!ResolveSkinModel(&keys, entity.variantRow))
            keys = {};
        if (keys.modelId == entity.builtModelId && keys.modelSubId == entity.builtModelSubId)
            continue;
        if (entity.layoutId != 0) {
            doomed.push_back(entity.entityId);
            m_recreation.push_back(entity.layoutId);
        }
        if (!entity.typeFiftyFive && entity.partyMember)
            respawnParty = true;
    }
    for (uint32_t id : doomed)
        g_skinWorld->DestroyEntity(id);
    if (respawnParty)
        g_skinWorld->RespawnParty();
}

void CharacterSkinSystem::Update(DeltaTimer&)
{
    const bool active = (m_flags & kActive) != 0;
    if ((m_flags & kEntitiesNeedRebuild) != 0) {
        if (!active) {
            m_flags &= ~kEntitiesNeedRebuild;
        } else if (m_requests.AreAllLoaded()) {
            m_flags &= ~kEntitiesNeedRebuild;
            RebuildSkinnedEntities();
        }
    }
    if ((m_flags & kWeaponEntityNeedsRefresh) != 0) {
        if (!active) {
            m_flags &= ~kWeaponEntityNeedsRefresh;
        } else if (g_equipmentManager == nullptr) {
            m_flags &= ~kWeaponEntityNeedsRefresh;
        } else if (g_equipmentManager->GetPendingCreation() == 0) {
            if (g_equipmentManager->GetNextModelKey() == 0) {
                m_flags &= ~kWeaponEntityNeedsRefresh;
            } else if (g_equipmentManager->IsNextModelLoaded() &&
                       (g_skinWorld == nullptr || !g_skinWorld->IsPartyMemberMissing())) {
                m_flags &= ~kWeaponEntityNeedsRefresh;
                g_equipmentManager->SpawnWeaponEntity();
            }
        }
    }
    if (g_gameFrameClock != nullptr && g_gameFrameClock->IsHeld(7))
        return;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if ((m_pendingSlots & (1u << slot)) == 0)
            continue;
        bool done = true;
        for (SkinListener* listener : m_listeners)
            done = done && listener->IsSlotChangeDone(slot);
        if (done)
            m_pendingSlots &= ~(1u << slot);
    }
}

bool CharacterSkinSystem::IsRespawnPending() const
{
    for (SkinListener* listener : m_listeners) {
        if (!listener->IsIdle())
            return false;
        for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
            if ((m_pendingSlots & (1u << slot)) != 0 && !listener->IsSlotChangeDone(slot))
                return false;
        }
    }
    if ((m_flags & (kEntitiesNeedRebuild | kWeaponEntityNeedsRefresh)) != 0)
        return true;
    if (g_skinWorld != nullptr && g_skinWorld->IsPartyMemberMissing())
        return true;
    return !m_recreation.empty();
}

void CharacterSkinSystem::Activate()
{
    m_flags |= kActive;
}

void CharacterSkinSystem::Deactivate()
{
    m_flags &= ~kActive;
    m_recreation.clear();
    m_pendingSlots = 0;
    m_requests.ReleaseAll();
}

void CharacterSkinSystem::OnBeforeSave(GameSaveBlocks& blocks)
{
    const bool held = FirstAddOnPresent() && SkinConditionHolds();
    blocks.characterSkins.flags = (blocks.characterSkins.flags & ~CharacterSkinData::kConditionHeld) |
                                  (held ? CharacterSkinData::kConditionHeld : 0);
}

void CharacterSkinSystem::OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options)
{
    if (options != nullptr && options[0] != 0) {
        blocks.characterSkins = CharacterSkinData();
        blocks.weaponSkins.Reset();
    }
}

void CharacterSkinSystem::OnItemReleased(GameSaveBlocks& blocks, uint32_t itemId)
{
    const uint32_t skin = WeaponSkinOfItem(itemId);
    if (skin != 0 && skin == blocks.weaponSkins.selectedSkinId)
        m_flags |= kWeaponSkinsNeedRebuild;
}

void CharacterSkinSystem::OnFirstAddOnRemoved(GameSaveBlocks& blocks, uint32_t)
{
    const uint32_t count = std::min(blocks.characterSkins.recordCount, CharacterSkinData::kSlotCount);
    for (uint32_t slot = 0; slot < count; ++slot)
        blocks.characterSkins.records[slot].skinId = 0;
    blocks.weaponSkins.selectedSkinId = 0;
}

void CharacterSkinSystem::OnItemsReset(GameSaveBlocks& blocks)
{
    if ((m_flags & kWeaponSkinsNeedRebuild) == 0)
        return;
    RebuildWeaponSkins(blocks);
    if (!blocks.weaponSkins.Contains(blocks.weaponSkins.selectedSkinId))
        blocks.weaponSkins.selectedSkinId = 0;
    m_flags &= ~kWeaponSkinsNeedRebuild;
}

void CharacterSkinSystem::UnlockWeaponSkin(uint32_t skinId)
{
    GameSaveBlocks* blocks = LiveSkinBlocks();
    if (blocks != nullptr && !blocks->weaponSkins.Contains(skinId))
        blocks->weaponSkins.Add(skinId);
}

bool CharacterSkinSystem::IsWeaponSkinAvailable(uint32_t skinId) const
{
    const GameSaveBlocks* blocks = LiveSkinBlocks();
    return blocks != nullptr && FirstAddOnPresent() && SkinConditionHolds() && blocks->weaponSkins.Contains(skinId);
}

void CharacterSkinSystem::RefreshWeaponSkins()
{
    if (GameSaveBlocks* blocks = LiveSkinBlocks())
        RebuildWeaponSkinsFrom(*blocks, nullptr);
}

void CharacterSkinSystem::RebuildWeaponSkins(GameSaveBlocks& blocks)
{
    RebuildWeaponSkinsFrom(blocks, &blocks);
}

void CharacterSkinSystem::RebuildWeaponSkinsFrom(GameSaveBlocks& blocks, const GameSaveBlocks* source)
{
    const WeaponSkinData snapshot = blocks.weaponSkins;
    WeaponSkinData& skins = blocks.weaponSkins;
    skins.count = 0;
    skins.counters[0] = 0;
    skins.counters[1] = 0;
    const auto addFromSnapshot = [&](uint32_t skinId) {
        if (skins.Add(skinId) && snapshot.Contains(skinId))
            skins.SetValue(skinId, snapshot.GetValue(skinId));
    };
    addFromSnapshot(0);
    std::vector<uint32_t> weapons;
    if (g_skinWorld != nullptr) {
        g_skinWorld->CollectWeapons(source, &weapons);
        weapons.push_back(g_skinWorld->GetEquippedWeapon(source));
    }
    for (uint32_t weapon : weapons) {
        const uint32_t skin = WeaponSkinOfItem(weapon);
        if (skin != 0 && IsValidWeaponSkin(skin))
            addFromSnapshot(skin);
    }
}

void CharacterSkinSystem::AddSkinListener(SkinListener* listener)
{
    m_listeners.push_back(listener);
}

void CharacterSkinSystem::RemoveSkinListener(SkinListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
