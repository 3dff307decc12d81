#pragma once
// EquipmentManager: the party leader's saved equipment and the weapon entity it holds. Six slots
// (0 weapon, 1 and 2 armour, 3 to 5 accessories) with their new-game defaults, the automatic
// choice of the best items, the replacement of items an add-on no longer provides, and the
// weapon entity built from the model of the equipped weapon or of the selected weapon skin:
// the manager keeps that model's resources loaded and swaps the entity when the model changes.
//
// One instance, created by the world-system builder and reached through g_equipmentManager
// until the destroy pass. The weapon entity exists only while a stage is active; at most one
// creation is pending. The world above the services is reached through the installed
// EquipmentWorld. Main thread only.
#include <cstdint>

#include "game/services/AddOnContentListener.h"
#include "game/world/WorldObject.h"

class EquipmentWorld;
struct DataRow;
struct GameSaveBlocks;

// The rank of an item in its slot's category; 0 for the empty item or a missing row. The item
// id breaks ties between equal ranks only.
uint64_t EquipmentScore(const DataRow* row, uint32_t itemId);
// The model id of the weapon to show: the selected weapon skin's when it is available, else the
// equipped weapon's (0: none).
uint32_t GetWeaponModelId(uint32_t mode);
// The origin key of a weapon model (kind 3), 0 for no model.
constexpr uint32_t WeaponModelKey(uint32_t modelId)
{
    return modelId != 0 ? 0x03000000u | (modelId & 0xFFFFFFu) : 0;
}

class EquipmentManager : public WorldObject<EquipmentManager>, public AddOnContentListener {
public:
    static constexpr uint32_t kSlotCount = 6;
    static constexpr uint32_t kDefaultWeapon = 100001;
    static constexpr uint32_t kDefaultWeaponOfMode2 = 100046;
    static constexpr uint32_t kNewGameSlots[3] = {100001, 100201, 100301};
    // Equipment row fields.
    static constexpr uint32_t kTypeWord = 1;
    static constexpr uint32_t kModelWord = 2;
    static constexpr uint32_t kAccessoryRankWord = 29;
    static constexpr uint32_t kAutomaticByte = 106;
    static constexpr uint32_t kKeepByte = 107;
    static constexpr uint32_t kTypeWeapon = 1;
    static constexpr uint32_t kTypeAccessory = 4;

    EquipmentManager() = default;
    ~EquipmentManager() override;

    bool Initialize() override;
    void Shutdown() override;

    static void SetWorld(EquipmentWorld* world);
    static EquipmentWorld* GetWorld();

    // Stores the item in the slot of the active set and applies the equipment; true.
    bool EquipSlot(uint32_t slot, uint32_t itemId);
    // Requests the weapon model and updates the leader's parameters.
    void ApplyEquipment(uint32_t slot);
    void EquipBestItems();

    bool SpawnWeaponEntity();
    // The weapon entity creation finished (0: it failed).
    void OnWeaponEntityCreated(uint32_t entityId);
    void RefreshWeaponModel();
    // Stage notifications.
    void RequestWeaponModel();
    void ReleaseWeaponModels();
    // Party notification.
    void OnPartyChanged();
    // Game-data notifications.
    void OnNewGame(GameSaveBlocks& blocks);
    void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options);

    // AddOnContentListener.
    bool ReleasesItem(GameSaveBlocks& blocks, uint32_t itemId) override;
    void OnItemReleased(GameSaveBlocks&, uint32_t) override {}
    void OnFirstAddOnRemoved(GameSaveBlocks&, uint32_t) override {}
    void OnItemsReset(GameSaveBlocks&) override {}
    bool UsesItem(GameSaveBlocks& blocks, uint32_t itemId) override;

    uint32_t GetCurrentModelKey() const { return m_currentKey; }
    uint32_t GetNextModelKey() const { return m_nextKey; }
    uint32_t GetPendingCreation() const { return m_pendingCreation; }
    bool IsNextModelLoaded() const;
    bool IsActive() const { return m_active != 0; }

private:
    void SetCurrentKey(uint32_t key);
    void SetNextKey(uint32_t key);
    void CancelPendingCreation();

    uint32_t m_currentKey = 0;
    uint32_t m_nextKey = 0;
    uint32_t m_pendingCreation = 0;
    uint8_t m_active = 0;
    bool m_attached = false;
};

extern EquipmentManager* g_equipmentManager;
