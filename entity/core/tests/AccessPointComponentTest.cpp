#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "entity/core/AccessPointComponent.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/OriginRows.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "gameplay/PlayerController.h"
#include "platform/scene/SceneNode.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kObjectTypeTable = 901;

using Guide = AccessPointComponent::PlacedObjectGuide;

WorldPosition At(float x, float y, float z)
{
    WorldPosition position;
    position.local = Vector3{x, y, z};
    return position;
}

// An object at the origin facing +z, 2 wide and 1 high, with back and front heights 0.25 and 0.75.
Guide ObjectOfType(uint32_t type)
{
    Guide guide;
    guide.objectType = type;
    guide.width = 2.0f;
    guide.height = 1.0f;
    guide.backHeight = 0.25f;
    guide.frontHeight = 0.75f;
    return guide;
}

TEST(AccessPointRules, PlacedObjectGuidesFollowTypeSizeAndSide)
{
    const WorldPosition front = At(0.0f, 0.0f, 3.0f);
    const WorldPosition behind = At(0.0f, 0.0f, -3.0f);
    const WorldPosition side = At(4.0f, 0.0f, 0.0f);  // exactly 90 degrees from the forward axis
    const WorldPosition high = At(0.0f, 1.5f, 3.0f);
    const WorldPosition low = At(0.0f, -0.1f, 3.0f);  // below half the height less 0.5
    struct Case {
        const char* what;
        uint32_t type;
        const WorldPosition* player;
        uint32_t mode;
        Vector3 expected;
    };
    const Case cases[] = {
        {"119 in front", 119, &front, 0, {0.0f, 0.0f, 1.0f}},
        {"119 behind takes the other side", 119, &behind, 0, {0.0f, 0.0f, -1.0f}},
        {"119 at exactly 90 degrees keeps the positive side", 119, &side, 0, {0.0f, 0.0f, 1.0f}},
        {"119 without a player", 119, nullptr, 0, {0.0f, 0.0f, 1.0f}},
        {"146 in front adds the front height", 146, &front, 0, {0.0f, 1.6f - 0.5f + 0.75f, 1.0f}},
        {"147 behind adds the back height", 147, &behind, 0, {0.0f, 1.6f - 0.5f + 0.25f, -1.0f}},
        {"146 without a player adds nothing", 146, nullptr, 0, {0.0f, 1.6f - 0.5f, 1.0f}},
        {"107", 107, &behind, 0, {0.0f, 1.6f - 0.5f, 1.0f}},
        {"117", 117, &front, 0, {0.0f, 0.0f, 0.0f}},
        {"118 mode 9 is low", 118, &high, 9, {0.0f, 1.0f, 0.0f}},
        {"118 another mode is high", 118, nullptr, 3, {0.0f, 1.6f - 0.5f, 0.0f}},
        {"118 mode 0 without a player is low", 118, nullptr, 0, {0.0f, 1.0f, 0.0f}},
        {"118 mode 0 with the player below the threshold is low", 118, &low, 0, {0.0f, 1.0f, 0.0f}},
        {"118 mode 0 with the player at the threshold is high", 118, &front, 0, {0.0f, 1.6f - 0.5f, 0.0f}},
        {"118 mode 0 with the player above the top is high", 118, &high, 0, {0.0f, 1.6f - 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector3 offset{9.0f, 9.0f, 9.0f};
        ASSERT_TRUE(AccessPointComponent::PlacedObjectOffset(ObjectOfType(c.type), c.player, c.mode, &offset)) << c.what;
        EXPECT_NEAR(offset.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(offset.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(offset.z, c.expected.z, 1e-5f) << c.what;
    }
    Vector3 offset;
    EXPECT_FALSE(AccessPointComponent::PlacedObjectOffset(ObjectOfType(120), &front, 0, &offset)) << "no rule";

    // A turned object: facing +x, a player at +x stands in front.
    Guide turned = ObjectOfType(119);
    turned.objectRotation[1] = 0.5f * kPi;
    ASSERT_TRUE(AccessPointComponent::PlacedObjectOffset(turned, &side, 0, &offset));
    EXPECT_NEAR(offset.z, 1.0f, 1e-5f);
    ASSERT_TRUE(AccessPointComponent::PlacedObjectOffset(turned, &front, 0, &offset));
    EXPECT_NEAR(offset.z, 1.0f, 1e-5f) << "90 degrees again";
    const WorldPosition west = At(-4.0f, 0.0f, 0.1f);
    ASSERT_TRUE(AccessPointComponent::PlacedObjectOffset(turned, &west, 0, &offset));
    EXPECT_NEAR(offset.z, -1.0f, 1e-5f);
}

class AccessPointTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {int32_t(kObjectTypeTable)};
        EntityFixture::SetUp();
        TableWriter types(1);
        std::vector<uint32_t> words(13, 0);
        words[11] = FloatBits(0.25f);
        words[12] = FloatBits(0.75f);
        std::vector<uint8_t> record(words.size() * 4);
        std::memcpy(record.data(), words.data(), record.size());
        types.AddRow({119}, record);
        types.AddRow({146}, record);
        Fill(kObjectTypeTable, types);
        g_placedObjectRegistry = placed = CreateWorldObject<PlacedObjectRegistry>();
    }
    void TearDown() override
    {
        DestroyWorldObject(placed);
        g_placedObjectRegistry = nullptr;
        EntityFixture::TearDown();
    }

    Entity* CreateCharacter()
    {
        EntityCreateInfo request;
        request.originId = (1u << 24) | kCharacterRow;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }
    // Places the entity's part in the registry: a placement record of that kind and layout id.
    void PlacePart(Entity* entity, uint32_t layoutId, uint32_t kind, uint32_t type)
    {
        std::vector<uint8_t>& record = records.emplace_back(96, 0);
        std::memcpy(record.data() + 4, &kind, 4);
        std::memcpy(record.data() + 8, &layoutId, 4);
        PlacedObjectPart part;
        part.placementRecord = record.data();
        part.width = 2.0f;
        part.height = 1.0f;
        part.objectTypeRow = FindTableRow(kObjectTypeTable, type);
        placed->SetMainPart(layoutId, part);
        entity->layoutId = layoutId;
    }
    static Vector3 OffsetOf(const Entity* entity, const WorldPosition& guide)
    {
        WorldPosition origin;
        entity->GetWorldPosition(&origin);
        return Vector3{guide.local.x - origin.local.x, guide.local.y - origin.local.y, guide.local.z - origin.local.z};
    }

    PlacedObjectRegistry* placed = nullptr;
    std::vector<std::vector<uint8_t>> records;
};

TEST_F(AccessPointTest, ACharacterWithoutItsLocatorGetsItsGuideAboveItsOriginTurnedNotScaled)
{
    Entity* entity = CreateCharacter();
    ASSERT_NE(entity, nullptr);
    auto* access = entity->Get<AccessPointComponent>();
    ASSERT_NE(access, nullptr) << "a character row asks for type 26";
    const float angles[3] = {0.0f, 0.0f, 0.5f * kPi};
    entity->GetSceneNode()->SetRotation(angles);
    entity->GetSceneNode()->SetScale(3.0f);
    const Vector3 offset = OffsetOf(entity, access->GetCharacterAccessPosition());
    EXPECT_NEAR(std::fabs(offset.x), 1.6f, 1e-5f) << "turned a quarter about z";
    EXPECT_NEAR(offset.y, 0.0f, 1e-5f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-5f);

    EntityCreateInfo prop = FreeRequest();
    Entity* other = manager->CreateEntityNow(prop);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Get<AccessPointComponent>(), nullptr) << "a table 40 row asks for none";
}

TEST_F(AccessPointTest, PlacedObjectsOfTheTwoKindsUseTheirTypeRuleOthersTheDefaultLocator)
{
    Entity* entity = CreateCharacter();
    ASSERT_NE(entity, nullptr);
    auto* access = entity->Get<AccessPointComponent>();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->enabled, 1) << "nothing here ever clears it: it starts enabled";

    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t type;
        Vector3 expected;
    };
    const Case cases[] = {
        {"kind 2004, type 119", 2004, 119, {0.0f, 0.0f, 1.0f}},
        {"kind 2017, type 146 without a player", 2017, 146, {0.0f, 1.1f, 1.0f}},
        {"kind 2005 uses the default locator", 2005, 119, {0.0f, 0.0f, 0.0f}},
        {"a type without a rule uses the default locator", 2004, 0, {0.0f, 0.0f, 0.0f}},
    };
    uint32_t layoutId = 70;
    for (const Case& c : cases) {
        PlacePart(entity, ++layoutId, c.kind, c.type);
        const Vector3 offset = OffsetOf(entity, access->ComputeAccessPosition(0));
        EXPECT_NEAR(offset.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(offset.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(offset.z, c.expected.z, 1e-5f) << c.what;
    }

    // With a player behind the type-119 object, the guide moves to the back.
    EntityCreateInfo request = FreeRequest();
    Entity* player = manager->CreateEntityNow(request);
    ASSERT_NE(player, nullptr);
    WorldPosition behind;
    entity->GetWorldPosition(&behind);
    behind.local.z -= 5.0f;
    player->SetWorldPosition(behind);
    g_playerController = CreateWorldObject<PlayerController>();
    g_playerController->controlledEntityId = player->GetId();
    PlacePart(entity, ++layoutId, 2004, 119);
    const Vector3 offset = OffsetOf(entity, access->ComputeAccessPosition(0));
    DestroyWorldObject(g_playerController);
    g_playerController = nullptr;
    EXPECT_NEAR(offset.z, -1.0f, 1e-5f);
}

}  // namespace
