#pragma once
// What the character skin system asks of the game world above the services: conditions, the
// current map, the live entities that wear skinned variants, the party and the inventory. The
// game assembly installs one implementation (CharacterSkinSystem::SetWorld) before the system's
// Initialize; its Attach and Detach register and remove the system's listeners with the entity
// manager, the map manager and the game data. Without one, every entity-side question answers
// "none" and conditions fail. Main thread only.
#include <cstdint>
#include <vector>

class CharacterSkinSystem;
struct DataRow;
struct GameSaveBlocks;

// A live component that shows a character variant: a character component (with the variant
// row of its entity's model) or a component of type 55 (which holds its variant row itself).
struct SkinnedEntity {
    uint32_t entityId = 0;
    uint32_t originId = 0;
    const DataRow* variantRow = nullptr;
    // The skin model id and sub-id the component was built with (0 and 0: the default model).
    uint32_t builtModelId = 0;
    uint32_t builtModelSubId = 0;
    uint32_t layoutId = 0;  // 0: not a placed entity
    // The controlled character or an ally (never set for type 55).
    bool partyMember = false;
    bool typeFiftyFive = false;
};

class CharacterSkinWorld {
public:
    virtual ~CharacterSkinWorld() = default;

    virtual void Attach(CharacterSkinSystem& system) = 0;
    virtual void Detach(CharacterSkinSystem& system) = 0;

    virtual bool IsConditionMet(uint32_t conditionId) = 0;
    virtual uint64_t GetCurrentMapId() = 0;
    // Character components first, then the components of type 55.
    virtual void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) = 0;
    virtual void DestroyEntity(uint32_t entityId) = 0;
    // Clears the party's ready flag and has its members spawned again.
    virtual void RespawnParty() = 0;
    // Some party member record has no entity.
    virtual bool IsPartyMemberMissing() = 0;
    // The weapons of the inventory's weapon category, in list order: of the live inventory when
    // `blocks` is null, else of the blocks' item list.
    virtual void CollectWeapons(const GameSaveBlocks* blocks, std::vector<uint32_t>* out) = 0;
    // The item in equipment slot 0 (of the live game data when `blocks` is null).
    virtual uint32_t GetEquippedWeapon(const GameSaveBlocks* blocks) = 0;
};
