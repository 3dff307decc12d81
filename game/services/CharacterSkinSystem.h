#pragma once
// CharacterSkinSystem: character and weapon skins. It keeps the chosen skins in the game save
// ("CharacterSkinData", "WeaponSkinData"), answers which model a character variant must show,
// holds back the construction of an entity that wears a skin until the skin's resources have
// loaded (one shared request per key), and when a skin changes swaps the resources, destroys
// the entities that show the old model and has them spawned again.
//
// One instance, created by the world-system builder and reached through g_characterSkinSystem
// until the destroy pass. Skins act on live entities only between the stage's activation and
// its deactivation. The world above the services is reached through the installed
// CharacterSkinWorld. Main thread only.
#include <cstdint>
#include <vector>

#include "game/services/AddOnContentListener.h"
#include "game/services/SkinListener.h"
#include "game/services/SkinRequestMap.h"
#include "game/world/WorldObject.h"

class CharacterSkinWorld;
class DeltaTimer;
struct DataRow;
struct GameSaveBlocks;

// The model a skin gives a character variant.
struct SkinModelKeys {
    uint32_t characterId = 0;
    uint32_t variantId = 0;
    uint32_t modelId = 0;
    uint32_t modelSubId = 0;
};

// The row of table 1000 for (skin slot, variant key, skin id), or null.
const DataRow* FindCharacterSkinRow(uint32_t slot, uint32_t variantKey, uint32_t skinId);

class CharacterSkinSystem : public WorldObject<CharacterSkinSystem>, public AddOnContentListener {
public:
    static constexpr uint32_t kSlotCount = 5;
    static constexpr uint32_t kSkinCondition = 992017;
    static constexpr uint32_t kSlotTable = 999;
    static constexpr uint32_t kSkinModelTable = 1000;
    static constexpr uint32_t kWeaponSkinTable = 1001;
    static constexpr uint32_t kVariantTable = 482;
    // Variant row words.
    static constexpr uint32_t kVariantSkinSlotWord = 39;
    static constexpr uint32_t kVariantSkinKeyWord = 40;

    // Flag bits.
    static constexpr uint32_t kActive = 1;
    static constexpr uint32_t kWeaponSkinsNeedRebuild = 2;
    static constexpr uint32_t kEntitiesNeedRebuild = 4;
    static constexpr uint32_t kWeaponEntityNeedsRefresh = 8;

    // Masks of the component-manager listener: constructed, then as Initialize sets them.
    static constexpr uint32_t kInitialCategoryMask = 1023;
    static constexpr uint32_t kInitialWorldMask = 15;
    static constexpr uint32_t kCategoryMask = 527;
    static constexpr uint32_t kWorldMask = 3;

    CharacterSkinSystem();
    ~CharacterSkinSystem() override;

    // Attaches through the installed world and binds the frame step; true.
    bool Initialize() override;
    // Detaches and lets every skin request go.
    void Shutdown() override;

    static void SetWorld(CharacterSkinWorld* world);
    static CharacterSkinWorld* GetWorld();

    // Character skins.
    void SetCharacterSkin(uint32_t slot, uint32_t skinId);
    uint32_t GetCharacterSkin(uint32_t slot) const;
    bool IsSkinSlotUsable(uint32_t slot) const;
    bool ResolveSkinModel(SkinModelKeys* out, const DataRow* variantRow) const;
    bool IsSkinOfSlot(uint32_t slot, uint32_t originId) const;

    // Weapon skins.
    void UnlockWeaponSkin(uint32_t skinId);
    bool IsWeaponSkinAvailable(uint32_t skinId) const;
    void RefreshWeaponSkins();
    void RebuildWeaponSkins(GameSaveBlocks& blocks);

    // The frame step (phase 211).
    void Update(DeltaTimer& timer);
    // The menus wait while this is true.
    bool IsRespawnPending() const;
    // Destroys the live entities whose skin model is stale and remembers placed ones.
    void RebuildSkinnedEntities();

    // The entity-construction gate: the key's origin id and its character variant row.
    void CollectCharacterResources(uint32_t originId, const DataRow* variantRow);
    bool AreCharacterResourcesReady(uint32_t originId, const DataRow* variantRow);
    void ReleaseCharacterResources(uint32_t originId, const DataRow* variantRow);
    // An entity was created; `layoutId` is the request's layout id (0: none).
    void OnEntityCreated(uint32_t layoutId);

    // Stage notifications.
    void Activate();
    void Deactivate();
    // Game-data notifications.
    void OnBeforeSave(GameSaveBlocks& blocks);
    void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options);

    // AddOnContentListener.
    bool ReleasesItem(GameSaveBlocks&, uint32_t) override { return false; }
    void OnItemReleased(GameSaveBlocks& blocks, uint32_t itemId) override;
    void OnFirstAddOnRemoved(GameSaveBlocks& blocks, uint32_t reserved) override;
    void OnItemsReset(GameSaveBlocks& blocks) override;
    bool UsesItem(GameSaveBlocks&, uint32_t) override { return false; }

    void AddSkinListener(SkinListener* listener);
    void RemoveSkinListener(SkinListener* listener);

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetPendingSlots() const { return m_pendingSlots; }
    const std::vector<uint32_t>& GetRecreationList() const { return m_recreation; }
    SkinRequestMap& GetRequestMap() { return m_requests; }
    uint32_t GetCategoryMask() const { return m_categoryMask; }
    uint32_t GetWorldMask() const { return m_worldMask; }

private:
    bool FirstAddOnPresent() const;
    bool SkinConditionHolds() const;
    // The model of the variant row's stored skin; with `needUsable`, only while the slot may
    // show skins.
    bool FindSkinModel(const DataRow* variantRow, bool needUsable, SkinModelKeys* out) const;
    // The key of the variant row's stored skin for the origin.
    bool SkinKeyOf(uint32_t originId, const DataRow* variantRow, SkinKey* out) const;
    void ApplySkinChange(uint32_t slot, uint32_t oldSkin, uint32_t newSkin);
    void RebuildWeaponSkinsFrom(GameSaveBlocks& blocks, const GameSaveBlocks* source);

    std::vector<SkinListener*> m_listeners;
    SkinRequestMap m_requests;
    std::vector<uint32_t> m_recreation;
    uint32_t m_flags = 0;
    uint32_t m_pendingSlots = 0;
    uint32_t m_categoryMask = kInitialCategoryMask;
    uint32_t m_worldMask = kInitialWorldMask;
    bool m_attached = false;
};

extern CharacterSkinSystem* g_characterSkinSystem;
