#include <gtest/gtest.h>

#include <vector>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/ProgressStateComponent.h"
#include "entity/core/StandInComponents.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/services/AddOnContentListener.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/services/CharacterSkinWorld.h"
#include "game/world/WorldObject.h"
#include "save/GameData.h"

namespace {

using namespace entity_test;

constexpr uint32_t kDefinitionRow = 3;     // table 540: character 700, variant 1
constexpr uint32_t kPlainDefinitionRow = 4;  // table 540: character 500, variant 2 (no slot key)
constexpr uint32_t kSlot = 2;
constexpr uint32_t kSlotKey = 8;
constexpr uint32_t kCondition = 77;
constexpr uint32_t kSavedValue = 5;
constexpr uint32_t kLaterValue = 6;  // same model, another sub-id

// Answers the slot condition as the test sets it; the first add-on is present.
class ProgressWorld final : public CharacterSkinWorld, public AddOnContentHub {
public:
    ProgressWorld() { SetAddOnContentHub(this); }
    ~ProgressWorld() override { SetAddOnContentHub(nullptr); }
    void Attach(CharacterSkinSystem&) override {}
    void Detach(CharacterSkinSystem&) override {}
    bool IsConditionMet(uint32_t id) override
    {
        return (id == kCondition && slotConditionHolds) || id == CharacterSkinSystem::kSkinCondition;
    }
    uint64_t GetCurrentMapId() override { return 0; }
    // As the game assembly does: the live progress state components.
    void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) override
    {
        out->clear();
        if (g_entityManager != nullptr) {
            g_entityManager->GetComponentManagers().ProgressStateComponentManager().CollectSkinnedEntities(out);
        }
    }
    void DestroyEntity(uint32_t id) override { destroyed.push_back(id); }
    void RespawnParty() override {}
    bool IsPartyMemberMissing() override { return false; }
    void CollectWeapons(const GameSaveBlocks*, std::vector<uint32_t>* out) override { out->clear(); }
    uint32_t GetEquippedWeapon(const GameSaveBlocks*) override { return 0; }
    void AddListener(AddOnContentListener*) override {}
    void RemoveListener(AddOnContentListener*) override {}
    uint32_t GetFlags() const override { return kFirstAddOnPresent; }

    bool slotConditionHolds = true;
    std::vector<uint32_t> destroyed;
};

class ProgressStateTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {540, 999, 1000};
        EntityFixture::SetUp();
        TableWriter definitions(1);
        definitions.AddRow({kDefinitionRow}, TableWriter::Record({0, 700, 1}));
        definitions.AddRow({kPlainDefinitionRow}, TableWriter::Record({0, 500, 2}));
        Fill(540, definitions);
        TableWriter variants(2);
        std::vector<uint32_t> words(41, 0);
        words[3] = FloatBits(1.0f);
        words[39] = kSlot;
        words[40] = kSlotKey;
        std::vector<uint8_t> record(words.size() * 4);
        std::memcpy(record.data(), words.data(), record.size());
        variants.AddRow({700, 1}, record);
        variants.AddRow({500, 2}, TableWriter::Record({0, 0, 0, FloatBits(1.0f)}));
        Fill(482, variants);
        TableWriter slots(1);
        slots.AddRow({kSlot}, TableWriter::Record({0, 0, kCondition}));
        Fill(999, slots);
        TableWriter keys(3);
        keys.AddRow({kSlot, kSlotKey, kSavedValue}, TableWriter::Record({0, 0, 901, 4}));
        keys.AddRow({kSlot, kSlotKey, kLaterValue}, TableWriter::Record({0, 0, 901, 5}));
        Fill(1000, keys);

        g_gameData = CreateWorldObject<GameData>();
        CharacterSkinSystem::SetWorld(&world);
        g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        DestroyWorldObject(g_characterSkinSystem);
        CharacterSkinSystem::SetWorld(nullptr);
        DestroyWorldObject(g_gameData);
    }

    Entity* Create(uint32_t row)
    {
        EntityCreateInfo request;
        request.originId = (9u << 24) | row;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }

    ProgressWorld world;
};

TEST_F(ProgressStateTest, AnEntityOfATable540RowGetsTheComponentAndItsVariantRow)
{
    Entity* entity = Create(kPlainDefinitionRow);
    ASSERT_NE(entity, nullptr);
    auto* progress = entity->Get<ProgressStateComponent>();
    ASSERT_NE(progress, nullptr) << "a present table 540 row asks for type 55";
    EXPECT_EQ(progress->variantRow, FindCharacterVariantRow(500, 2));
    EXPECT_EQ(progress->progressKey[0] | progress->progressKey[1] | progress->progressKey[2] | progress->progressKey[3],
              0u)
        << "without an animation component the key stays 0";

    EntityCreateInfo prop = FreeRequest();
    Entity* other = manager->CreateEntityNow(prop);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Get<ProgressStateComponent>(), nullptr) << "no table 540 row, no component";
}

TEST_F(ProgressStateTest, TheKeyComesFromTheSlotConditionAndTheKeyRow)
{
    declaring.declare = {g_componentTypeIndex<AnimationComponent>};
    struct Case {
        const char* what;
        uint32_t saved;
        bool condition;
        uint32_t expected[4];
    };
    const Case cases[] = {
        {"saved value with a key row and the condition holding", kSavedValue, true, {700, 1, 901, 4}},
        {"a saved value of 0 leaves the key zero", 0, true, {0, 0, 0, 0}},
        {"the table 999 condition failing leaves the key zero", kSavedValue, false, {0, 0, 0, 0}},
        {"no table 1000 row for the saved value", kLaterValue + 1, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        g_characterSkinSystem->SetCharacterSkin(kSlot, c.saved);
        world.slotConditionHolds = c.condition;
        Entity* entity = Create(kDefinitionRow);
        ASSERT_NE(entity, nullptr) << c.what;
        auto* progress = entity->Get<ProgressStateComponent>();
        ASSERT_NE(progress, nullptr) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(progress->progressKey[i], c.expected[i]) << c.what << ", word " << i;
        }
        manager->DestroyEntity(entity->GetId());
    }
}

TEST_F(ProgressStateTest, TheRefreshCollectsPlacedEntitiesWhoseSavedProgressNowAsksForAnotherLook)
{
    declaring.declare = {g_componentTypeIndex<AnimationComponent>};
    g_characterSkinSystem->SetCharacterSkin(kSlot, kSavedValue);
    Entity* placed = Create(kDefinitionRow);
    Entity* unplaced = Create(kDefinitionRow);
    Entity* plain = Create(kPlainDefinitionRow);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(unplaced, nullptr);
    ASSERT_NE(plain, nullptr);
    placed->layoutId = 31;
    plain->layoutId = 32;

    std::vector<SkinnedEntity> collected;
    world.CollectSkinnedEntities(&collected);
    ASSERT_EQ(collected.size(), 3u) << "every live component with a variant row";
    EXPECT_EQ(collected[0].entityId, placed->GetId());
    EXPECT_EQ(collected[0].builtModelId, 901u);
    EXPECT_EQ(collected[0].builtModelSubId, 4u);
    EXPECT_EQ(collected[0].layoutId, 31u);
    EXPECT_TRUE(collected[0].typeFiftyFive);
    EXPECT_FALSE(collected[0].partyMember);

    g_characterSkinSystem->Activate();
    g_characterSkinSystem->RebuildSkinnedEntities();
    EXPECT_TRUE(world.destroyed.empty()) << "nothing changed since they were built";

    g_characterSkinSystem->SetCharacterSkin(kSlot, kLaterValue);
    g_characterSkinSystem->RebuildSkinnedEntities();
    EXPECT_EQ(world.destroyed, (std::vector<uint32_t>{placed->GetId()}))
        << "the unplaced one cannot be made again and the plain one has no progress key";
    EXPECT_TRUE(g_characterSkinSystem->IsRespawnPending()) << "waits for the placed entity to come back";
    g_characterSkinSystem->Deactivate();
}

}  // namespace
