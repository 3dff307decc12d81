#include "entity/core/EntityReference.h"

#include <cstring>

#include "entity/core/EntityHandleRegistry.h"
#include "world/PlacedObjectRegistry.h"
#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;

// The party of the test: member ids and their entities.
std::vector<std::pair<uint32_t, uint32_t>> g_party;
int g_partyLookups = 0;

bool FindTestMember(uint32_t memberId, uint32_t* entityId)
{
    ++g_partyLookups;
    for (auto [member, entity] : g_party) {
        if (member == memberId) {
            *entityId = entity;
            return true;
        }
    }
    return false;
}

class EntityReferenceTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        registry = CreateWorldObject<EntityHandleRegistry>();
        g_entityHandleRegistry = registry;
        ASSERT_TRUE(registry->Initialize());
        placed = CreateWorldObject<PlacedObjectRegistry>();
        g_placedObjectRegistry = placed;
        g_party.clear();
        g_partyLookups = 0;
        SetPartyMemberLookup(&FindTestMember);
        std::memcpy(placement + 8, &kLayoutId, sizeof(kLayoutId));
    }

    void TearDown() override
    {
        SetPartyMemberLookup(nullptr);
        DestroyWorldObject(placed);
        registry->Shutdown();
        registry->Release();
        DestroyWorldObject(registry);
        EntityFixture::TearDown();
    }

    Entity* MakeCharacter()
    {
        EntityCreateInfo request;
        request.originId = (1u << 24) | kCharacterRow;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }

    static constexpr uint32_t kLayoutId = 4242;
    uint8_t placement[16] = {};
    EntityHandleRegistry* registry = nullptr;
    PlacedObjectRegistry* placed = nullptr;
};

TEST_F(EntityReferenceTest, FromPlacedObject)
{
    placed->SetMainPart(kLayoutId, PlacedObjectPart{placement, {}});
    EntityReference reference{5, 5, 5};
    EntityReference::FromPlacedObject(&reference, 0);
    EXPECT_EQ(reference.kind, 0);
    EXPECT_EQ(reference.id, 0);
    EXPECT_EQ(reference.handle, 0u);

    EntityReference::FromPlacedObject(&reference, (uint64_t(7) << 32) | kLayoutId);
    EXPECT_EQ(reference.kind, 1);
    EXPECT_EQ(reference.id, int32_t(kLayoutId));
    EXPECT_EQ(reference.handle, 0u);

    const uint64_t unknown = (uint64_t(7) << 32) | 99;
    EntityReference::FromPlacedObject(&reference, unknown);
    EXPECT_EQ(reference.kind, 0);
    EXPECT_EQ(reference.handle, unknown);
}

TEST_F(EntityReferenceTest, FromEntityPrefersTheLayoutIdAndNeedsThePartyForRows)
{
    Entity* character = MakeCharacter();
    ASSERT_NE(character, nullptr);
    EntityReference reference;
    EntityReference::FromEntity(&reference, *character);
    EXPECT_EQ(reference.kind, 0) << "not in the party: empty";
    EXPECT_EQ(reference.handle, 0u);

    g_party.push_back({0x01000000u | kCharacterRow, character->GetId()});
    EntityReference::FromEntity(&reference, *character);
    EXPECT_EQ(reference.kind, 2);
    EXPECT_EQ(reference.id, int32_t(kCharacterRow));

    character->placedObjectHandle = 0x1234;
    character->layoutId = 77;
    EntityReference::FromEntity(&reference, *character);
    EXPECT_EQ(reference.kind, 1);
    EXPECT_EQ(reference.id, 77);
}

TEST_F(EntityReferenceTest, EachKindResolvesAtTheMomentOfUseAndIsEmptyOnceTheObjectIsGone)
{
    Entity* character = MakeCharacter();
    ASSERT_NE(character, nullptr);
    const EntityId id = character->GetId();
    placed->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, kLayoutId, id);
    placed->SetHandleEntity(0xABCD00000001ull, id);
    g_party.push_back({0x01000000u | kCharacterRow, id});

    const EntityReference references[] = {
        {0, 0, 0xABCD00000001ull},
        {int32_t(kLayoutId), 1, 0},
        {int32_t(kCharacterRow), 2, 0},
    };
    for (const EntityReference& reference : references) {
        EntityHandleRef resolved;
        EntityReference::Resolve(reference, &resolved);
        EXPECT_TRUE(resolved.IsValid()) << "kind " << reference.kind;
        EXPECT_EQ(EntityReference::ResolveEntity(reference), character);
    }

    EntityHandleRef held;
    EntityReference::Resolve(references[1], &held);
    manager->DestroyEntityNow(character);
    EXPECT_TRUE(held) << "the ref still holds its handle";
    EXPECT_FALSE(held.IsValid());
    for (const EntityReference& reference : references) {
        EntityHandleRef resolved;
        EntityReference::Resolve(reference, &resolved);
        EXPECT_FALSE(resolved) << "kind " << reference.kind;
        EXPECT_EQ(EntityReference::ResolveEntity(reference), nullptr);
    }
}

TEST_F(EntityReferenceTest, EmptyAndUnknownReferencesResolveToNothing)
{
    g_partyLookups = 0;
    const EntityReference references[] = {{0, 0, 0}, {0, 2, 0}, {5, 3, 0}, {5, -1, 9}, {int32_t(kCharacterRow), 2, 0}};
    for (const EntityReference& reference : references) {
        EntityHandleRef resolved;
        EntityReference::Resolve(reference, &resolved);
        EXPECT_FALSE(resolved);
    }
    EXPECT_EQ(g_partyLookups, 1) << "a kind-2 id of 0 does not touch the party list";
}

} // namespace
