#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "entity/components/CharacterAbilityComponentManager.h"
#include "entity/core/CharacterResourceCache.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/OriginRows.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "gameplay/PlayerController.h"

namespace {

using namespace entity_test;

constexpr uint32_t kPlayerRow = 40;      // kind 1 in party group 5, names ability group 7
constexpr uint32_t kPlayerRowB = 41;     // another player row of the same group
constexpr uint32_t kOtherRow = 42;       // kind 0, names ability group 7
constexpr uint32_t kBigGroupRow = 43;    // names ability group 9 (six companions)
constexpr uint32_t kPartyGroup = 5;
constexpr uint32_t kOwnGroup = 7;
constexpr uint32_t kSlotGroup = 8;
constexpr uint32_t kBigGroup = 9;
constexpr uint32_t kOwnCompanion = 300;   // character id of the companion of group 7
constexpr uint32_t kSlotCompanion = 310;  // ... of group 8, held by the player's slot set
constexpr uint32_t kLockedCompanion = 320;

std::vector<uint8_t> Words(const std::vector<std::pair<uint32_t, uint32_t>>& set, size_t count)
{
    std::vector<uint32_t> words(count, 0);
    for (const auto& [column, value] : set) {
        words[column] = value;
    }
    std::vector<uint8_t> record(words.size() * 4);
    std::memcpy(record.data(), words.data(), record.size());
    return record;
}

uint32_t KeyOf(uint32_t characterId)
{
    return characterId | 0x01000000u;
}

class CharacterAbilityTest : public EntityFixture {
protected:
    void SetUp() override
    {
        BindComponentClass(41, [](const ComponentTypeInfo& info) -> ComponentManager* {
            return new (std::nothrow) CharacterAbilityComponentManager(info);
        });
        extraTables = {144, int32_t(CharacterAbilitySet::kTable)};
        EntityFixture::SetUp();
        TableWriter characters(1);
        characters.AddRow({kPlayerRow}, Words({{1, 1}, {3, 500}, {4, 2}, {17, kPartyGroup}, {47, kOwnGroup}}, 60));
        characters.AddRow({kPlayerRowB}, Words({{1, 1}, {3, 500}, {4, 2}, {17, kPartyGroup}}, 60));
        characters.AddRow({kOtherRow}, Words({{3, 500}, {4, 2}, {47, kOwnGroup}}, 60));
        characters.AddRow({kBigGroupRow}, Words({{3, 500}, {4, 2}, {47, kBigGroup}}, 60));
        Fill(26, characters);
        TableWriter party(2);
        party.AddRow({kPartyGroup, 0}, Words({{1, 12}, {2, 1}}, 4));
        party.AddRow({kPartyGroup, 1}, Words({{1, 33}, {2, 1}}, 4));
        Fill(144, party);
        TableWriter companions(2);
        companions.AddRow({kOwnGroup, 0}, Words({{2, kOwnCompanion}}, 8));
        companions.AddRow({kOwnGroup, 1}, Words({{2, 0}}, 8));  // no character: skipped
        companions.AddRow({kSlotGroup, 0}, Words({{2, kSlotCompanion}}, 8));
        companions.AddRow({10, 0}, Words({{2, kLockedCompanion}}, 8));
        for (uint32_t i = 0; i < 6; ++i) {
            companions.AddRow({kBigGroup, i}, Words({{2, 400 + i}}, 8));
        }
        Fill(CharacterAbilitySet::kTable, companions);

        g_playerController = CreateWorldObject<PlayerController>();
        AbilitySet* unlocked = g_playerController->abilitySets.AddSet(3);
        unlocked->companions.Build(kSlotGroup);
        g_playerController->abilitySets.SetUnlocked(3, true);
        AbilitySet* locked = g_playerController->abilitySets.AddSet(4);
        locked->companions.Build(10);
        abilities = manager->GetComponentManagers().Manager(41);
        ASSERT_NE(abilities, nullptr);
    }
    void TearDown() override
    {
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        EntityFixture::TearDown();
        BindComponentClass(41, nullptr);
    }

    CharacterKeyContext Context(uint32_t row, uint8_t preload = 1) const
    {
        CharacterKeyContext context;
        context.manager = manager;
        context.key = CharacterResourceKey{(1u << 24) | row, 0, 0};
        EXPECT_TRUE(ResolveOriginRows(context.key.originId, &context.rows));
        context.preload = preload;
        return context;
    }
    uint32_t References(uint32_t characterId) const
    {
        return manager->GetCharacterResourceCache().GetReferenceCount(CharacterResourceKey{KeyOf(characterId), 0, 0});
    }

    ComponentManager* abilities = nullptr;
};

TEST_F(CharacterAbilityTest, ThePlayersSetsAreRequestedByTheFirstPlayerKeyAndReleasedWithTheLast)
{
    EXPECT_TRUE(CharacterAbilityComponentManager::IsPlayerRow(FindTableRow(26, kPlayerRow)));
    EXPECT_FALSE(CharacterAbilityComponentManager::IsPlayerRow(FindTableRow(26, kOtherRow)));
    const CharacterKeyContext a = Context(kPlayerRow);
    const CharacterKeyContext b = Context(kPlayerRowB);
    EXPECT_TRUE(abilities->CollectCharacterResources(a.key, a, nullptr));
    EXPECT_TRUE(abilities->CollectCharacterResources(b.key, b, nullptr));
    EXPECT_EQ(References(kSlotCompanion), 1u) << "requested once for two player keys";
    EXPECT_EQ(References(kLockedCompanion), 0u) << "a locked set is not requested";
    EXPECT_EQ(References(kOwnCompanion), 1u) << "the row's own set, for the key that names it";
    EXPECT_EQ(g_playerController->abilitySetRequestCount, 2u);

    abilities->ReleaseCharacterResources(a.key, a);
    EXPECT_EQ(References(kSlotCompanion), 1u) << "the first release leaves them";
    EXPECT_EQ(References(kOwnCompanion), 0u);
    abilities->ReleaseCharacterResources(b.key, b);
    EXPECT_EQ(References(kSlotCompanion), 0u) << "the last release releases them";
    EXPECT_EQ(g_playerController->abilitySetRequestCount, 0u);
    abilities->ReleaseCharacterResources(b.key, b);
    EXPECT_EQ(g_playerController->abilitySetRequestCount, 0u) << "a count of 0 stays";
}

TEST_F(CharacterAbilityTest, TheOptionByteAndAPartialRequestLimitTheHooks)
{
    CharacterKeyContext optioned = Context(kPlayerRow);
    optioned.key.option = 1;
    abilities->CollectCharacterResources(optioned.key, optioned, nullptr);
    EXPECT_EQ(References(kOwnCompanion), 1u) << "only the set named by column 47";
    EXPECT_EQ(References(kSlotCompanion), 0u);
    EXPECT_EQ(g_playerController->abilitySetRequestCount, 0u);
    abilities->ReleaseCharacterResources(optioned.key, optioned);
    EXPECT_EQ(References(kOwnCompanion), 0u);

    const CharacterKeyContext partial = Context(kPlayerRow, 0);
    abilities->CollectCharacterResources(partial.key, partial, nullptr);
    EXPECT_EQ(References(kOwnCompanion), 0u);
    EXPECT_EQ(g_playerController->abilitySetRequestCount, 0u);
    EXPECT_TRUE(abilities->AreCharacterResourcesReady(partial.key, partial)) << "without the flag: ready";
}

TEST_F(CharacterAbilityTest, ACharacterNamingASetGetsItBuiltAndBound)
{
    // The companions' sets are resident (without a request list the cache does not ask the
    // managers while it makes a key's set, so nothing requests them for the test).
    for (uint32_t id : {kOwnCompanion, kSlotCompanion, 400u, 401u, 402u, 403u}) {
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{KeyOf(id), 0, 0});
    }
    struct Case {
        uint32_t row;
        uint32_t entries;
    };
    for (const Case& c : {Case{kOtherRow, 1}, Case{kBigGroupRow, 4}}) {
        EntityCreateInfo request;
        request.originId = (1u << 24) | c.row;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        Entity* entity = manager->CreateEntityNow(request);
        ASSERT_NE(entity, nullptr) << c.row;
        auto* component = entity->Get<CharacterAbilityComponent>();
        ASSERT_NE(component, nullptr) << c.row;
        EXPECT_EQ(component->GetSet().GetEntryCount(), c.entries) << "at most four companions";
        EXPECT_EQ(component->GetSet().GetOwnerId(), entity->GetId());
    }
    EntityCreateInfo request;
    request.originId = (1u << 24) | kPlayerRowB;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
    Entity* plain = manager->CreateEntityNow(request);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get<CharacterAbilityComponent>(), nullptr) << "column 47 is 0";
}

}  // namespace
