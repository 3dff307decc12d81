#include "entity/core/EntityHandleRegistry.h"

#include <thread>

#include "entity/core/StandInComponents.h"
#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;

constexpr ComponentTypeIndex kCharacterType = 14;

// An entity listener registered after the registry: records what the entity's handle answers
// while the destruction is told.
class HandleProbe final : public EntityListener {
public:
    void OnBeforeDestruction(Entity&) override { Record(); }
    void OnAfterDestruction(Entity&) override { Record(); }

    EntityHandleRef handle;
    std::vector<bool> sawEntity;

private:
    void Record() { sawEntity.push_back(handle->GetEntity() != nullptr); }
};

class EntityHandleTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        registry = CreateWorldObject<EntityHandleRegistry>();
        g_entityHandleRegistry = registry;
        ASSERT_TRUE(registry->Initialize());
    }

    void TearDown() override
    {
        registry->Shutdown();
        registry->Release();
        DestroyWorldObject(registry);
        EntityFixture::TearDown();
    }

    Entity* MakeEntity(std::vector<ComponentTypeIndex> types = {})
    {
        declaring.declare = std::move(types);
        return manager->CreateEntityNow(KindSixRequest());
    }

    EntityHandleRegistry* registry = nullptr;
};

TEST_F(EntityHandleTest, SameIdGivesTheSameHandleBeforeAndAfterTheMerge)
{
    Entity* entity = MakeEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(registry->AcquireHandle(kNoEntity));
    EntityHandleRef first = registry->AcquireHandle(entity->GetId());
    EntityHandleRef second = registry->AcquireHandle(entity->GetId());
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get()) << "the second from the pending list";
    registry->MergePending();
    EXPECT_EQ(registry->AcquireHandle(entity->GetId()).Get(), first.Get()) << "from the map";
    EXPECT_EQ(first->GetEntity(), entity);
    EXPECT_EQ(registry->GetMappedHandleCount(), 1u);
}

TEST_F(EntityHandleTest, DestroyedEntityAnswersNullAtOnceAndItsIdIsZeroAfterTheMerge)
{
    for (bool merged : {false, true}) {
        Entity* entity = MakeEntity({kCharacterType});
        ASSERT_NE(entity, nullptr);
        const EntityId id = entity->GetId();
        HandleProbe probe;
        probe.handle = registry->AcquireHandle(id);
        if (merged) {
            registry->MergePending();
        }
        ASSERT_NE(probe.handle->GetCharacterComponent(), nullptr);
        manager->AddEntityListener(&probe);

        manager->DestroyEntityNow(entity);
        manager->RemoveEntityListener(&probe);
        EXPECT_EQ(probe.sawEntity, (std::vector<bool>{true, false}))
            << "cached, so found while the components shut down; gone for listeners after";
        EXPECT_EQ(probe.handle->GetEntity(), nullptr);
        EXPECT_EQ(probe.handle->GetCharacterComponent(), nullptr);
        EXPECT_FALSE(registry->AcquireHandle(id)) << "same frame: the gone handle gives nothing";
        EXPECT_EQ(probe.handle->GetId(), id);

        registry->MergePending();
        EXPECT_EQ(probe.handle->GetId(), kNoEntity);
        EntityHandleRef fresh = registry->AcquireHandle(id);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh.Get(), probe.handle.Get());
        EXPECT_EQ(fresh->GetEntity(), nullptr);
        registry->MergePending();
    }
}

TEST_F(EntityHandleTest, The1025thLiveHandleIsRefused)
{
    std::vector<EntityHandleRef> held;
    for (uint32_t i = 0; i < EntityHandleRegistry::kHandleCapacity; ++i) {
        held.push_back(registry->AcquireHandle(0x02000100u + i));
        ASSERT_TRUE(held.back());
    }
    reports.clear();
    EXPECT_FALSE(registry->AcquireHandle(0x02100000u));
    EXPECT_EQ(CountReports(ResultCode(0x96020000), kLevelError), 1u);
    registry->MergePending();
    EXPECT_EQ(registry->GetMappedHandleCount(), EntityHandleRegistry::kHandleCapacity)
        << "nothing entered the pending list for the refused id";
    held.pop_back();
    registry->Release();
    EXPECT_EQ(registry->GetLiveHandleCount(), EntityHandleRegistry::kHandleCapacity - 1);
    EXPECT_TRUE(registry->AcquireHandle(0x02100000u));
}

TEST_F(EntityHandleTest, StageNotification15ResetsOnlyMappedHandles)
{
    Entity* mappedEntity = MakeEntity();
    EntityHandleRef mapped = registry->AcquireHandle(mappedEntity->GetId());
    registry->MergePending();
    registry->OnMapLoadStep15();
    Entity* newEntity = MakeEntity();
    EntityHandleRef pending = registry->AcquireHandle(newEntity->GetId());
    registry->MergePending();
    EXPECT_EQ(mapped->GetId(), kNoEntity) << "reset although its entity still exists";
    EXPECT_EQ(mapped->GetEntity(), nullptr);
    EXPECT_EQ(pending->GetEntity(), newEntity) << "made after the notification";
}

TEST_F(EntityHandleTest, AHandleMadeBeforeItsEntityFindsItAndItsComponentsLater)
{
    // The first entity of the fixture's manager gets this id.
    EntityHandleRef early = registry->AcquireHandle(kFirstEntityId);
    EXPECT_EQ(early->GetEntity(), nullptr);
    EXPECT_EQ(early->GetCharacterComponent(), nullptr);
    EXPECT_EQ(early->GetModelComponent(), nullptr);

    Entity* entity = MakeEntity({kCharacterType});
    ASSERT_EQ(entity->GetId(), kFirstEntityId);
    EXPECT_EQ(early->GetEntity(), entity);
    EXPECT_NE(early->GetCharacterComponent(), nullptr) << "a null asked before the entity existed is not kept";
    EXPECT_EQ(static_cast<void*>(early->GetCharacterComponent()), static_cast<void*>(entity->GetComponent(kCharacterType)));
    EXPECT_EQ(early->GetModelComponent(), nullptr) << "the ready entity has none: that answer is kept";
}

TEST_F(EntityHandleTest, ThreadsAcquiringTheSameIdsShareOneHandlePerId)
{
    constexpr uint32_t kIds = 64;
    constexpr int kThreads = 4;
    std::vector<std::vector<EntityHandleRef>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < kIds; ++i) {
                got[t].push_back(registry->AcquireHandle(0x02000200u + (i * 7 + t * 13) % kIds));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    registry->MergePending();
    EXPECT_EQ(registry->GetMappedHandleCount(), kIds) << "one handle per id, however the threads met";
    for (int t = 0; t < kThreads; ++t) {
        for (const EntityHandleRef& ref : got[t]) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(registry->AcquireHandle(ref->GetId()).Get(), ref.Get());
        }
    }
}

TEST_F(EntityHandleTest, QueriesOfAHandleWithoutEntityGiveTheirDefaults)
{
    EntityHandleRef none = registry->AcquireHandle(0x02000999u);
    float rotation[3] = {1.0f, 2.0f, 3.0f};
    none->GetRotation(rotation);
    EXPECT_EQ(rotation[1], 2.0f) << "untouched";
    float forward[3] = {1.0f, 1.0f, 1.0f};
    none->GetForward(forward);
    EXPECT_EQ(forward[0], 0.0f);
    EXPECT_EQ(none->GetDataRowId(), 0u);
    EXPECT_EQ(none->GetSpawnerHandle(), 0u);
}

} // namespace
