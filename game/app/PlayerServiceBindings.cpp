#include "game/app/PlayerServiceBindings.h"

#include "entity/core/CharacterResourceCache.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/services/CharacterSkinWorld.h"
#include "game/services/EquipmentManager.h"
#include "game/services/EquipmentWorld.h"
#include "gameplay/EquippedItems.h"
#include "gameplay/PartySystem.h"
#include "save/GameData.h"
#include "save/GameDataListener.h"
#include "story/ItemInventory.h"
#include "world/MapManager.h"
#include "world/StageListener.h"

PlayerServiceBindings g_playerServiceBindings;

namespace {

// The skin system in entity construction: it gathers, tests and lets go of a key's skin
// resources with the other component managers, and hears of created entities. It owns no
// components.
class SkinConstructionGate final : public ComponentManager {
public:
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet*) override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->CollectCharacterResources(key.originId, context.rows.Get(kRowCharacterVariant));
        return true;
    }
    bool AreCharacterResourcesReady(const CharacterResourceKey& key, const CharacterKeyContext& context) override
    {
        return g_characterSkinSystem == nullptr ||
               g_characterSkinSystem->AreCharacterResourcesReady(key.originId, context.rows.Get(kRowCharacterVariant));
    }
    void ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context) override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->ReleaseCharacterResources(key.originId, context.rows.Get(kRowCharacterVariant));
    }
    void OnEntityCreated(EntityManager&, Entity&, const EntityCreateInfo& request, const OriginRows&) override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->OnEntityCreated(request.layoutId);
    }
    bool Initialize() override { return true; }
    void Release() override {}
    Component* CreateComponent(EntityId) override { return nullptr; }
    bool DestroyComponent(EntityId) override { return false; }
    Component* FindComponent(EntityId) const override { return nullptr; }
};

class SkinStageListener final : public StageListener, public GameDataListener {
public:
    void OnStageNotification3() override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->Activate();
    }
    void OnStageLeft() override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->Deactivate();
    }
    void OnBeforeSave(GameSaveBlocks& blocks) override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->OnBeforeSave(blocks);
    }
    void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options) override
    {
        if (g_characterSkinSystem != nullptr)
            g_characterSkinSystem->OnGameDataReplaced(blocks, options);
    }
};

class EquipmentStageListener final : public StageListener, public GameDataListener {
public:
    void OnStageNotification3() override
    {
        if (g_equipmentManager != nullptr)
            g_equipmentManager->RequestWeaponModel();
    }
    void OnStageLeft() override
    {
        if (g_equipmentManager != nullptr)
            g_equipmentManager->ReleaseWeaponModels();
    }
    void OnNewGame(GameSaveBlocks& blocks) override
    {
        if (g_equipmentManager != nullptr)
            g_equipmentManager->OnNewGame(blocks);
    }
    void OnGameDataReplaced(GameSaveBlocks& blocks, const uint8_t* options) override
    {
        if (g_equipmentManager != nullptr)
            g_equipmentManager->OnGameDataReplaced(blocks, options);
    }
};

void AttachStageAndData(StageListener* stage, GameDataListener* data)
{
    if (g_mapManager != nullptr)
        g_mapManager->AddListener(stage);
    if (g_gameData != nullptr)
        g_gameData->AddListener(data);
}

void DetachStageAndData(StageListener* stage, GameDataListener* data)
{
    if (g_mapManager != nullptr)
        g_mapManager->RemoveListener(stage);
    if (g_gameData != nullptr)
        g_gameData->RemoveListener(data);
}

class AssembledSkinWorld final : public CharacterSkinWorld {
public:
    void Attach(CharacterSkinSystem& system) override
    {
        AttachStageAndData(&m_listener, &m_listener);
        m_gate.SetMasks(system.GetCategoryMask(), system.GetWorldMask());
        if (g_entityManager != nullptr)
            g_entityManager->AddComponentManagerListener(&m_gate);
    }
    void Detach(CharacterSkinSystem&) override
    {
        DetachStageAndData(&m_listener, &m_listener);
        if (g_entityManager != nullptr)
            g_entityManager->RemoveComponentManagerListener(&m_gate);
    }
    // No game condition is answered yet, so no skin shows.
    bool IsConditionMet(uint32_t) override { return false; }
    uint64_t GetCurrentMapId() override { return 0; }
    // Character components record no skin model they were built with yet: only the progress
    // state components (type 55) take part.
    void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) override
    {
        out->clear();
        if (g_entityManager != nullptr)
            g_entityManager->GetComponentManagers().ProgressStateComponentManager().CollectSkinnedEntities(out);
    }
    void DestroyEntity(uint32_t entityId) override
    {
        if (g_entityManager != nullptr)
            g_entityManager->DestroyEntity(entityId);
    }
    void RespawnParty() override {}
    bool IsPartyMemberMissing() override { return false; }
    void CollectWeapons(const GameSaveBlocks*, std::vector<uint32_t>* out) override { out->clear(); }
    uint32_t GetEquippedWeapon(const GameSaveBlocks* blocks) override
    {
        return blocks != nullptr ? blocks->equipmentSlots[0] : GetEquippedItemId(0, 0);
    }

private:
    SkinConstructionGate m_gate;
    SkinStageListener m_listener;
};

void OnWeaponCreated(void* target, const void*, Entity* entity, const EntityCreateInfo&)
{
    static_cast<EquipmentManager*>(target)->OnWeaponEntityCreated(entity != nullptr ? entity->GetId() : 0);
}

class AssembledEquipmentWorld final : public EquipmentWorld {
public:
    void Attach(EquipmentManager&) override { AttachStageAndData(&m_listener, &m_listener); }
    void Detach(EquipmentManager&) override { DetachStageAndData(&m_listener, &m_listener); }
    bool GetPartyRowFlag() override { return false; }
    uint32_t GetEquippedItemId(uint32_t slot, uint32_t mode) override { return ::GetEquippedItemId(slot, mode); }
    // The inventory keeps no category lists yet.
    void GetCategoryList(const GameSaveBlocks*, uint32_t, std::vector<InventoryEntry>* out) override { out->clear(); }
    void SetBlockItemCount(GameSaveBlocks&, uint32_t, int32_t) override {}
    uint32_t GetBlocksMode(const GameSaveBlocks&) override { return 0; }
    void AddItemSilently(uint32_t itemId, uint32_t count) override
    {
        if (g_itemInventory != nullptr)
            g_itemInventory->AddItem(itemId, count);
    }
    void RemoveItem(uint32_t, int32_t) override {}
    void UpdateLeaderParameters() override {}
    uint32_t GetLeaderEntity(uint32_t* originId) override
    {
        const uint32_t leader = g_partySystem != nullptr ? g_partySystem->GetLeaderId() : 0;
        const Entity* entity = leader != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(leader) : nullptr;
        *originId = entity != nullptr ? entity->GetOriginId() : 0;
        return entity != nullptr ? leader : 0;
    }
    bool EntityExists(uint32_t entityId) override
    {
        return g_entityManager != nullptr && g_entityManager->FindEntity(entityId) != nullptr;
    }
    uint32_t QueueWeaponCreation(uint32_t key, uint32_t leaderId) override
    {
        EntityCreateInfo request;
        if (g_entityManager == nullptr || !MakeRequest(key, leaderId, &request))
            return 0;
        return g_entityManager->QueueCreateEntity(request);
    }
    bool CreateWeaponNow(uint32_t key, uint32_t leaderId) override
    {
        EntityCreateInfo request;
        return g_entityManager != nullptr && MakeRequest(key, leaderId, &request) &&
               g_entityManager->CreateEntityNow(request) != nullptr;
    }
    void CancelQueuedCreation(uint32_t creationId) override
    {
        if (g_entityManager != nullptr)
            g_entityManager->CancelQueuedCreation(creationId);
    }
    // No character component takes a weapon entity yet: the new one is not kept.
    uint32_t SetLeaderWeapon(uint32_t, bool* taken) override
    {
        *taken = false;
        return 0;
    }
    void ReplaceWeapon(uint32_t, uint32_t previousEntityId) override { DestroyEntity(previousEntityId); }
    void DestroyEntity(uint32_t entityId) override
    {
        if (g_entityManager != nullptr)
            g_entityManager->DestroyEntity(entityId);
    }
    void AcquireResource(uint32_t key) override
    {
        if (g_entityManager != nullptr)
            g_entityManager->GetCharacterResourceCache().Acquire(CharacterResourceKey{key, 0, 0});
    }
    void ReleaseResource(uint32_t key) override
    {
        if (g_entityManager != nullptr)
            g_entityManager->GetCharacterResourceCache().Release(CharacterResourceKey{key, 0, 0}, false);
    }
    bool IsResourceLoaded(uint32_t key) override
    {
        return g_entityManager != nullptr && g_entityManager->GetCharacterResourceCache().IsLoaded(CharacterResourceKey{key, 0, 0}, false);
    }

private:
    static bool MakeRequest(uint32_t key, uint32_t leaderId, EntityCreateInfo* request)
    {
        const Entity* leader = g_entityManager->FindEntity(leaderId);
        if (leader == nullptr || g_equipmentManager == nullptr)
            return false;
        request->originId = key;
        leader->GetWorldPosition(&request->position);
        request->ownerId = leaderId;
        request->callback = &OnWeaponCreated;
        request->callbackTarget = g_equipmentManager;
        return true;
    }

    EquipmentStageListener m_listener;
};

}  // namespace

struct PlayerServiceBindings::Parts {
    AssembledSkinWorld skins;
    AssembledEquipmentWorld equipment;
};

PlayerServiceBindings::PlayerServiceBindings() : m_parts(new Parts()) {}

PlayerServiceBindings::~PlayerServiceBindings()
{
    delete m_parts;
}

void PlayerServiceBindings::Install()
{
    CharacterSkinSystem::SetWorld(&m_parts->skins);
    EquipmentManager::SetWorld(&m_parts->equipment);
}

void PlayerServiceBindings::Uninstall()
{
    if (CharacterSkinSystem::GetWorld() == &m_parts->skins)
        CharacterSkinSystem::SetWorld(nullptr);
    if (EquipmentManager::GetWorld() == &m_parts->equipment)
        EquipmentManager::SetWorld(nullptr);
}
