#pragma once
// Shared pieces of the skin and equipment tests: an add-on hub with settable flags, records of
// table words, and a skin world whose entities, conditions and party the test sets.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "game/services/AddOnContentListener.h"
#include "game/services/CharacterSkinWorld.h"
#include "tools/content/TableWriter.h"

class TestAddOnHub final : public AddOnContentHub {
public:
    TestAddOnHub() { SetAddOnContentHub(this); }
    ~TestAddOnHub() { SetAddOnContentHub(nullptr); }
    void AddListener(AddOnContentListener* listener) override { listeners.push_back(listener); }
    void RemoveListener(AddOnContentListener* listener) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    uint32_t GetFlags() const override { return flags; }

    uint32_t flags = kFirstAddOnPresent;
    std::vector<AddOnContentListener*> listeners;
};

// A data record whose 32-bit word i holds the value paired with i (the others 0).
inline std::vector<uint8_t> WordRecord(std::initializer_list<std::pair<uint32_t, uint32_t>> words, uint32_t size = 0)
{
    uint32_t count = size;
    for (const auto& [index, value] : words)
        count = std::max(count, index + 1);
    std::vector<uint8_t> record(count * 4u, 0);
    for (const auto& [index, value] : words) {
        for (uint32_t b = 0; b < 4; ++b)
            record[index * 4u + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    return record;
}

// Sets byte `offset` of a record (growing it when needed).
inline std::vector<uint8_t> WithByte(std::vector<uint8_t> record, uint32_t offset, uint8_t value)
{
    if (record.size() <= offset)
        record.resize(offset + 4 - offset % 4, 0);
    record[offset] = value;
    return record;
}

class TestSkinWorld final : public CharacterSkinWorld {
public:
    void Attach(CharacterSkinSystem&) override { ++attached; }
    void Detach(CharacterSkinSystem&) override { --attached; }
    bool IsConditionMet(uint32_t conditionId) override { return conditions.count(conditionId) != 0; }
    uint64_t GetCurrentMapId() override { return mapId; }
    void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) override { *out = entities; }
    void DestroyEntity(uint32_t entityId) override
    {
        destroyed.push_back(entityId);
        entities.erase(std::remove_if(entities.begin(), entities.end(),
                                      [entityId](const SkinnedEntity& e) { return e.entityId == entityId; }),
                       entities.end());
    }
    void RespawnParty() override { ++partyRespawns; }
    bool IsPartyMemberMissing() override { return partyMemberMissing; }
    void CollectWeapons(const GameSaveBlocks*, std::vector<uint32_t>* out) override { *out = weapons; }
    uint32_t GetEquippedWeapon(const GameSaveBlocks*) override { return equippedWeapon; }

    int attached = 0;
    std::set<uint32_t> conditions;
    uint64_t mapId = 77;
    std::vector<SkinnedEntity> entities;
    std::vector<uint32_t> destroyed;
    int partyRespawns = 0;
    bool partyMemberMissing = false;
    std::vector<uint32_t> weapons;
    uint32_t equippedWeapon = 0;
};
