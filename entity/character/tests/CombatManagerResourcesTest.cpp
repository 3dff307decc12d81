// The combat manager's creation resources: the magic dependency a character's resource row
// names, the character sets its dependency file lists, and the attached magic dependency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "tools/content/DependencyFileWriter.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kCharacterOrigin = 1u << 24;
constexpr uint32_t kMagicOrigin = kCharacterOrigin | kMagicRow;
constexpr uint32_t kTwinOrigin = kCharacterOrigin | kMagicTwinRow;
constexpr uint32_t kHostileOrigin = kCharacterOrigin | kHostileRow;
constexpr uint32_t kNotReadyOrigin = kCharacterOrigin | kNotReadyRow;
constexpr uint32_t kKind3Origin = (3u << 24) | 9;

class CombatManagerResources : public CharacterModelFixture {
protected:
    // The dependency file of the magic (the magic row itself, its twin, a hostile character, a
    // kind-3 row and the not-ready character) and the magic resource, resident in the cache.
    void SetUp() override
    {
        CharacterModelFixture::SetUp();
        m_requestList = CreateWorldObject<ResourceRequestList>();
        g_resourceRequestList = m_requestList;
        g_resourceCache = CreateWorldObject<ResourceCache>();
        ASSERT_TRUE(g_resourceCache->Initialize());
        DependencyFileWriter dependencies;
        dependencies.records = {{2, kHostileRow}, {2, kMagicRow}, {2, kMagicTwinRow}, {1, 9}, {2, kNotReadyRow}};
        m_bytes = dependencies.Build();
        Resource* file = Standalone("magic/bolt.dep");
        file->SetBorrowedData(m_bytes.data(), m_bytes.size());
        Standalone(kMagicName);
        m_residentSet = m_requestList->CreateKindRequest(1);
        for (Resource* resource : m_files) {
            m_residentSet->AddResource(resource);
        }
        m_requestList->CompleteReady();
    }
    void TearDown() override
    {
        g_resourceRequestList = m_requestList;
        CharacterModelFixture::TearDown();
        m_residentSet->Release();
        g_resourceCache->Shutdown();
        DestroyWorldObject(g_resourceCache);
        g_resourceCache = nullptr;
        for (Resource* file : m_files) {
            file->Release();
        }
        DestroyWorldObject(m_requestList);
        g_resourceRequestList = nullptr;
    }
    // Without a request list the cache makes its sets without asking the managers, so the
    // managers' hooks can be called one by one.
    void HideRequestList() { g_resourceRequestList = nullptr; }

    CharacterCombatComponentManager* Combats()
    {
        return static_cast<CharacterCombatComponentManager*>(
            manager->GetComponentManager(g_componentTypeIndex<CharacterCombatComponent>));
    }
    CharacterResourceCache& Cache() { return manager->GetCharacterResourceCache(); }
    static CharacterResourceKey Key(uint32_t originId) { return CharacterResourceKey{originId, 0, 0}; }

    Resource* Standalone(const char* path)
    {
        auto* resource = new Resource();
        resource->SetPath(path);
        resource->SetLoadState(Resource::kLoadFinished);
        m_files.push_back(resource);
        return resource;
    }

    CharacterKeyContext Context(uint32_t originId, bool preload)
    {
        CharacterKeyContext context;
        context.manager = manager;
        context.key = Key(originId);
        context.rows.rows[kRowCharacterVariant] =
            originId == kHostileOrigin ? FindCharacterVariantRow(500, 2) : FindCharacterVariantRow(510, 1);
        context.preload = preload ? 1 : 0;
        return context;
    }

    std::vector<uint8_t> m_bytes;
    std::vector<Resource*> m_files;
    ResourceRequestList* m_requestList = nullptr;
    ResourceRequestSet* m_residentSet = nullptr;
};

TEST_F(CombatManagerResources, TheDependencyFileIsRequestedAndItsCharactersAcquiredOnlyForAKeptSet)
{
    HideRequestList();
    ResourceRequestSet request;
    request.SetAdding(true);
    ASSERT_TRUE(Combats()->CollectCharacterResources(Key(kMagicOrigin), Context(kMagicOrigin, false), &request));
    ASSERT_EQ(request.GetCount(), 1u) << "the dependency file joins the request";
    EXPECT_EQ(Cache().GetReferenceCount(Key(kHostileOrigin)), 0u) << "a set that is not kept acquires nothing";
    EXPECT_EQ(Combats()->GetAcquiredDependencies(Key(kMagicOrigin)).count, 0u);

    ASSERT_TRUE(Combats()->CollectCharacterResources(Key(kMagicOrigin), Context(kMagicOrigin, true), nullptr));
    const DependencyList acquired = Combats()->GetAcquiredDependencies(Key(kMagicOrigin));
    ASSERT_EQ(acquired.count, 4u) << "every listed set but the key's own";
    EXPECT_EQ(acquired.keys[0], kHostileOrigin);
    EXPECT_EQ(acquired.keys[1], kTwinOrigin);
    EXPECT_EQ(acquired.keys[2], kKind3Origin);
    EXPECT_EQ(acquired.keys[3], kNotReadyOrigin);
    for (uint32_t origin : {kHostileOrigin, kTwinOrigin, kKind3Origin, kNotReadyOrigin}) {
        EXPECT_EQ(Cache().GetReferenceCount(Key(origin)), 1u) << std::hex << origin;
    }
    EXPECT_EQ(Cache().GetReferenceCount(Key(kMagicOrigin)), 0u) << "never the key's own set";

    EXPECT_TRUE(Combats()->AreCharacterResourcesReady(Key(kMagicOrigin), Context(kMagicOrigin, true)));
    Cache().Release(Key(kNotReadyOrigin), true);
    EXPECT_FALSE(Combats()->AreCharacterResourcesReady(Key(kMagicOrigin), Context(kMagicOrigin, true)))
        << "one listed set that is not loaded holds the key back";

    Combats()->ReleaseCharacterResources(Key(kMagicOrigin), Context(kMagicOrigin, true));
    for (uint32_t origin : {kHostileOrigin, kTwinOrigin, kKind3Origin}) {
        EXPECT_EQ(Cache().GetReferenceCount(Key(origin)), 0u) << std::hex << origin;
    }
    EXPECT_EQ(Combats()->GetAcquiredDependencies(Key(kMagicOrigin)).count, 0u);

    // A row whose resource row names no magic adds nothing.
    ResourceRequestSet none;
    ASSERT_TRUE(Combats()->CollectCharacterResources(Key(kHostileOrigin), Context(kHostileOrigin, true), &none));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(Combats()->GetAcquiredDependencies(Key(kHostileOrigin)).count, 0u);
    request.SetAdding(false);
}

TEST_F(CombatManagerResources, MagicsThatNameEachOtherAreAcquiredWithoutRecursionAndReleasedToTheLast)
{
    const uint32_t baseline = Cache().GetEntryCount();
    Cache().Acquire(Key(kMagicOrigin));
    // The magic's set acquired its twin's; the twin's collection, running inside it, named the
    // magic again and skipped it.
    EXPECT_EQ(Combats()->GetAcquiredDependencies(Key(kMagicOrigin)).count, 4u);
    const DependencyList twin = Combats()->GetAcquiredDependencies(Key(kTwinOrigin));
    ASSERT_EQ(twin.count, 3u);
    EXPECT_EQ(twin.keys[0], kHostileOrigin);
    EXPECT_EQ(twin.keys[1], kKind3Origin);
    EXPECT_EQ(twin.keys[2], kNotReadyOrigin);
    EXPECT_EQ(Cache().GetReferenceCount(Key(kMagicOrigin)), 1u);
    EXPECT_EQ(Cache().GetReferenceCount(Key(kHostileOrigin)), 2u);

    Cache().Release(Key(kMagicOrigin), false);
    EXPECT_EQ(Cache().GetEntryCount(), baseline) << "every set the magic brought in went with it";
    EXPECT_EQ(Combats()->GetAcquiredDependencies(Key(kTwinOrigin)).count, 0u);
}

TEST_F(CombatManagerResources, TheCreatedCharacterHoldsItsMagicDependency)
{
    HideRequestList();
    Entity* magic = Build(CharacterRequest(kMagicRow));
    Entity* plain = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(magic, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(magic->Get<CharacterCombatComponent>(), nullptr);
    EXPECT_EQ(magic->Get<CharacterCombatComponent>()->GetMagicDependency(), m_files[1]);
    EXPECT_EQ(plain->Get<CharacterCombatComponent>()->GetMagicDependency(), nullptr);
}

}  // namespace
