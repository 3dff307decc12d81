#pragma once
// What the equipment manager asks of the game world above the services: the party, the item
// inventory, the entity manager and the shared character resources. The game assembly installs
// one implementation (EquipmentManager::SetWorld) before the manager's Initialize; its Attach
// and Detach register and remove the manager's game-data, stage and party listeners. Without
// one the manager keeps its saved slots and does nothing in the world. Main thread only.
#include <cstdint>
#include <vector>

class EquipmentManager;
struct GameSaveBlocks;

struct InventoryEntry {
    uint32_t itemId = 0;
    int32_t count = 0;
};

class EquipmentWorld {
public:
    virtual ~EquipmentWorld() = default;

    virtual void Attach(EquipmentManager& manager) = 0;
    virtual void Detach(EquipmentManager& manager) = 0;

    // The party composition asks for the second equipment set.
    virtual bool GetPartyRowFlag() = 0;
    // The item in an equipment slot of the live game data (GetEquippedItemId of the battle
    // parameters: the mode picks fixed sets), 0 when empty.
    virtual uint32_t GetEquippedItemId(uint32_t slot, uint32_t mode) = 0;
    // The item list of a category, in list order: of the live inventory when `blocks` is null.
    virtual void GetCategoryList(const GameSaveBlocks* blocks, uint32_t category, std::vector<InventoryEntry>* out) = 0;
    // Sets the count of an item in the blocks' item list, appending it when absent.
    virtual void SetBlockItemCount(GameSaveBlocks& blocks, uint32_t itemId, int32_t count) = 0;
    // The blocks' mode word.
    virtual uint32_t GetBlocksMode(const GameSaveBlocks& blocks) = 0;
    virtual void AddItemSilently(uint32_t itemId, uint32_t count) = 0;
    virtual void RemoveItem(uint32_t itemId, int32_t count) = 0;
    // The party leader's parameters follow its equipment.
    virtual void UpdateLeaderParameters() = 0;

    // The entity of the first party record (0: none) and its origin id.
    virtual uint32_t GetLeaderEntity(uint32_t* originId) = 0;
    virtual bool EntityExists(uint32_t entityId) = 0;
    // Queues the creation of a weapon entity of origin `key` at the leader, owned by it, whose
    // completion calls EquipmentManager::OnWeaponEntityCreated; the creation id, 0 on failure.
    virtual uint32_t QueueWeaponCreation(uint32_t key, uint32_t leaderId) = 0;
    // Creates it at once (the completion is called before this returns); false on failure.
    virtual bool CreateWeaponNow(uint32_t key, uint32_t leaderId) = 0;
    virtual void CancelQueuedCreation(uint32_t creationId) = 0;
    // Hands the leader its new main weapon; the previous weapon entity's id, 0 when there was
    // none or the new one was not taken. `taken` is true only when the leader has a character
    // component and it now holds the new entity.
    virtual uint32_t SetLeaderWeapon(uint32_t newEntityId, bool* taken) = 0;
    // The new weapon takes over from the previous one: its state bit 8 opposite to the previous
    // one's, the previous one destroyed, the leader's child entities rebuilt.
    virtual void ReplaceWeapon(uint32_t newEntityId, uint32_t previousEntityId) = 0;
    virtual void DestroyEntity(uint32_t entityId) = 0;

    // Shared character resources by origin key.
    virtual void AcquireResource(uint32_t key) = 0;
    virtual void ReleaseResource(uint32_t key) = 0;
    virtual bool IsResourceLoaded(uint32_t key) = 0;
};
