#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "game/services/TargetPointSources.h"
#include "game/world/WorldObject.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/ResultLog.h"
#include "platform/scene/tests/SceneTestFixture.h"

namespace {

// A world of entities kept in maps: what the target points are told about them.
class FakeWorld final : public TargetPointSources {
public:
    struct FakeEntity {
        bool active = true;
        WorldPosition position;
        Vector3 forward{0.0f, 0.0f, 1.0f};
        bool hasLocators = false;
        std::map<uint32_t, WorldPosition> locators;
        std::map<const void*, std::pair<WorldPosition, float>> attached;
        bool lockable = false;
        bool stateBits = false;
        std::vector<TargetPoint*> points;
        std::vector<uint32_t> linked;
    };

    bool EntityExists(uint32_t entity) const override { return entities.count(entity) != 0; }
    bool IsEntityActive(uint32_t entity) const override { return EntityExists(entity) && entities.at(entity).active; }
    bool GetEntityPosition(uint32_t entity, WorldPosition* out) const override
    {
        if (!EntityExists(entity)) {
            return false;
        }
        *out = entities.at(entity).position;
        return true;
    }
    bool GetEntityForward(uint32_t entity, Vector3* out) const override
    {
        *out = entities.at(entity).forward;
        return true;
    }
    LocatorResult GetLocatorPosition(uint32_t entity, uint32_t locator, WorldPosition* out) const override
    {
        if (!EntityExists(entity) || !entities.at(entity).hasLocators) {
            return LocatorResult::kNoComponent;
        }
        const auto& locators = entities.at(entity).locators;
        if (locators.count(locator) == 0) {
            return LocatorResult::kMissing;
        }
        *out = locators.at(locator);
        return LocatorResult::kFound;
    }
    bool GetAttachedObjectPoint(uint32_t entity, const void* key, const char*, uint32_t, WorldPosition* out,
                                float* radius) const override
    {
        if (!EntityExists(entity) || entities.at(entity).attached.count(key) == 0) {
            return false;
        }
        *out = entities.at(entity).attached.at(key).first;
        *radius = entities.at(entity).attached.at(key).second;
        return true;
    }
    bool HasLockableState(uint32_t entity) const override { return entities.at(entity).lockable; }
    bool IsMarkingSuppressed() const override { return suppressMarks; }
    bool HasEntityStateBits(uint32_t entity) const override { return entities.at(entity).stateBits; }
    uint32_t GetRegisteredTargetPoints(uint32_t entity, TargetPoint* const** out) const override
    {
        if (!EntityExists(entity)) {
            return 0;
        }
        *out = entities.at(entity).points.data();
        return static_cast<uint32_t>(entities.at(entity).points.size());
    }
    uint32_t GetLinkedEntities(uint32_t entity, uint32_t* out, uint32_t max) const override
    {
        uint32_t count = 0;
        if (EntityExists(entity)) {
            for (uint32_t id : entities.at(entity).linked) {
                if (count < max) {
                    out[count++] = id;
                }
            }
        }
        return count;
    }

    std::map<uint32_t, FakeEntity> entities;
    bool suppressMarks = false;
};

// An attached object that a point can follow.
class FakeAttachment final : public TargetPointAttachment {
public:
    uint32_t GetEntityId() const override { return entity; }
    const void* GetKey() const override { return this; }
    bool GetPointPosition(const char*, uint32_t, WorldPosition* out) const override
    {
        *out = point;
        return true;
    }
    float GetRadius() const override { return 0.75f; }
    void AddListener(uint32_t kind, TargetPoint* listener) override { listeners.emplace_back(kind, listener); }

    uint32_t entity = 0;
    WorldPosition point;
    std::vector<std::pair<uint32_t, TargetPoint*>> listeners;
};

class RecordingLog final : public ResultLogHost {
public:
    explicit RecordingLog(std::vector<std::pair<Result, std::string>>* records) : m_records(records) {}
    void BeforeReport(const ReportRecord& record) override { m_records->emplace_back(record.code, record.levelWord); }

private:
    std::vector<std::pair<Result, std::string>>* m_records;
};

WorldPosition At(float x, float y, float z, SceneNode* sector = nullptr)
{
    WorldPosition position;
    position.sector = sector;
    position.local = {x, y, z};
    return position;
}

class TargetPointFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<RecordingLog>(&reports)), 0);
        g_targetPointManager = manager = CreateWorldObject<TargetPointManager>();
        g_targetPointSources = &world;
    }
    void TearDown() override
    {
        for (TargetPoint* point : held) {
            point->Release();
        }
        g_targetPointSources = nullptr;
        DestroyWorldObject(manager);
        DestroyResultLog();
        SceneFixture::TearDown();
    }

    using SceneFixture::Make;
    TargetPoint* Make()
    {
        TargetPoint* point = manager->Create();
        if (point != nullptr) {
            held.push_back(point);
        }
        return point;
    }
    void Update()
    {
        DeltaTimer timer;
        manager->Update(timer);
    }

    std::vector<std::pair<Result, std::string>> reports;
    TargetPointManager* manager = nullptr;
    FakeWorld world;
    std::vector<TargetPoint*> held;
};

TEST_F(TargetPointFixture, NewPointIsUnboundKindZero)
{
    TargetPoint* point = Make();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetKind(), TargetPoint::kNone);
    EXPECT_EQ(point->GetState(), TargetPoint::kStateUnbound);
    EXPECT_EQ(point->ReferenceCount(), 1);
    EXPECT_FALSE(point->IsUsable());
    WorldPosition position;
    EXPECT_FALSE(point->GetWorldPosition(&position));
    float x, y, z;
    EXPECT_FALSE(point->GetDirection(&x, &y, &z));
    EXPECT_FALSE(point->SetWorldPosition(At(1, 2, 3)));
    EXPECT_EQ(manager->GetActiveCount(), 1u);
}

TEST_F(TargetPointFixture, The225thPointIsRefused)
{
    for (uint32_t i = 0; i < TargetPointManager::kCapacity; ++i) {
        ASSERT_NE(Make(), nullptr) << i;
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(manager->Create(), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, ResultCode(0x96020000));
    EXPECT_EQ(reports[0].second.rfind("error", 0), 0u);
    // A released point makes room again.
    held.back()->Release();
    held.pop_back();
    EXPECT_EQ(manager->GetActiveCount(), TargetPointManager::kCapacity - 1);
    EXPECT_NE(Make(), nullptr);
}

TEST_F(TargetPointFixture, LastReleaseUnlinksAndFreesTheBlock)
{
    TargetPoint* point = manager->Create();
    point->AddRef();
    point->Release();
    EXPECT_EQ(manager->GetActiveCount(), 1u);
    point->Release();
    EXPECT_EQ(manager->GetActiveCount(), 0u);
    EXPECT_EQ(manager->GetFreeCount(), TargetPointManager::kCapacity);
}

TEST_F(TargetPointFixture, EntityPointFollowsItsEntityUntilItIsGone)
{
    world.entities[5].position = At(1, 2, 3);
    TargetPoint* point = Make();
    point->SetEntity(5);
    point->SetKind(TargetPoint::kEntity);
    point->SetRadius(0.5f);
    point->SetStateBits(0);
    EXPECT_TRUE(point->IsUsable());
    Update();
    EXPECT_FLOAT_EQ(point->GetPosition().local.y, 2.0f);
    world.entities[5].position = At(4, 5, 6);
    Update();
    EXPECT_FLOAT_EQ(point->GetPosition().local.x, 4.0f);

    world.entities.erase(5);
    Update();
    EXPECT_EQ(point->GetKind(), TargetPoint::kNone);
    EXPECT_EQ(point->GetEntity(), 0u);
    EXPECT_EQ(point->GetRadius(), 0.0f);
    EXPECT_EQ(point->GetState() & TargetPoint::kStateUnbound, TargetPoint::kStateUnbound);
    EXPECT_FLOAT_EQ(point->GetPosition().local.x, 4.0f);  // the last position stays
    EXPECT_FALSE(point->IsUsable());
}

TEST_F(TargetPointFixture, PointOfAnInactiveEntityIsNotUsable)
{
    world.entities[7].active = false;
    TargetPoint* point = Make();
    point->SetEntity(7);
    point->SetKind(TargetPoint::kEntity);
    EXPECT_FALSE(point->IsUsable());
    world.entities[7].active = true;
    EXPECT_TRUE(point->IsUsable());
    point->SetFlag(8, false);
    EXPECT_FALSE(point->IsUsable());
    point->SetFlag(9, false);  // outside the flag set: ignored
    EXPECT_EQ(point->GetBlockingFlags(), 1u << 8);
    point->SetFlag(8, true);
    EXPECT_TRUE(point->IsUsable());
    g_targetPointSources = nullptr;  // no entity world: no entity is there
    EXPECT_FALSE(point->IsUsable());
    g_targetPointSources = &world;
}

TEST_F(TargetPointFixture, LocatorAndAttachedObjectRefresh)
{
    world.entities[3].position = At(9, 9, 9);
    world.entities[3].hasLocators = true;
    world.entities[3].locators[40] = At(1, 1, 1);
    TargetPoint* locator = Make();
    locator->SetEntity(3);
    locator->SetLocator(40);
    locator->SetKind(TargetPoint::kLocator);
    Update();
    EXPECT_FLOAT_EQ(locator->GetPosition().local.x, 1.0f);
    world.entities[3].locators.erase(40);  // a missing locator falls back to the entity
    Update();
    EXPECT_FLOAT_EQ(locator->GetPosition().local.x, 9.0f);
    EXPECT_EQ(locator->GetKind(), TargetPoint::kLocator);
    world.entities[3].hasLocators = false;  // no locator component: gone
    Update();
    EXPECT_EQ(locator->GetKind(), TargetPoint::kNone);

    FakeAttachment attachment;
    attachment.entity = 3;
    attachment.point = At(2, 2, 2);
    TargetPoint* attached = Make();
    attached->BindToLocator(attachment, "n_hand", 1);
    EXPECT_EQ(attached->GetKind(), TargetPoint::kAttachedObject);
    EXPECT_EQ(attached->GetEntity(), 3u);
    EXPECT_EQ(attached->GetRadius(), 0.75f);
    EXPECT_FLOAT_EQ(attached->GetPosition().local.z, 2.0f);
    ASSERT_EQ(attachment.listeners.size(), 1u);
    EXPECT_EQ(attachment.listeners[0].first, TargetPointAttachment::kTargetListenerKind);
    world.entities[3].attached[&attachment] = {At(3, 3, 3), 0.25f};
    Update();
    EXPECT_FLOAT_EQ(attached->GetPosition().local.z, 3.0f);
    EXPECT_EQ(attached->GetRadius(), 0.25f);
    world.entities[3].attached.clear();
    Update();
    EXPECT_EQ(attached->GetKind(), TargetPoint::kNone);
}

TEST_F(TargetPointFixture, CopyFromTakesTheOthersTarget)
{
    world.entities[2].position = At(5, 0, 0);
    TargetPoint* source = Make();
    source->SetKind(TargetPoint::kFixed);
    source->SetWorldPosition(At(1, 2, 3));
    source->SetRadius(2.0f);
    TargetPoint* copy = Make();
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->GetKind(), TargetPoint::kFixed);
    EXPECT_FLOAT_EQ(copy->GetPosition().local.z, 3.0f);
    EXPECT_EQ(copy->GetRadius(), 2.0f);

    source->SetKind(TargetPoint::kEntity);
    source->SetEntity(2);
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->GetKind(), TargetPoint::kEntity);
    EXPECT_FLOAT_EQ(copy->GetPosition().local.x, 5.0f);  // read at once

    source->SetKind(TargetPoint::kLocator);
    source->SetLocator(8);
    source->SetDirection({1, 0, 0});
    copy->SetDirection({0, 1, 0});
    copy->SetStateBits(0);
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->GetKind(), TargetPoint::kLocator);
    EXPECT_EQ(copy->GetLocator(), 8u);
    EXPECT_EQ(copy->GetState() & TargetPoint::kStateUnbound, TargetPoint::kStateUnbound);
    float x, y, z;
    ASSERT_TRUE(copy->GetDirection(&x, &y, &z));
    EXPECT_EQ(x, 0.0f);  // the direction went with the clearing: the entity's forward
    Update();  // entity 2 has no locator component: cleared at the next update
    EXPECT_EQ(copy->GetKind(), TargetPoint::kNone);

    TargetPoint* empty = Make();
    copy->SetKind(TargetPoint::kFixed);
    copy->CopyFrom(*empty);  // kind 0: nothing changes
    EXPECT_EQ(copy->GetKind(), TargetPoint::kFixed);
}

TEST_F(TargetPointFixture, DirectionFallsBackToTheEntityFacing)
{
    world.entities[4].forward = {0, 0, -1};
    TargetPoint* point = Make();
    point->SetKind(TargetPoint::kEntity);
    point->SetEntity(4);
    float x, y, z;
    ASSERT_TRUE(point->GetDirection(&x, &y, &z));
    EXPECT_EQ(z, -1.0f);
    point->SetDirection({1, 0, 0});
    ASSERT_TRUE(point->GetDirection(&x, &y, &z));
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TargetPointFixture, MeasureAcrossSectors)
{
    SceneNode* a = Make(nullptr, true);
    SceneNode* b = Make(nullptr, true);
    Place(a, 100, 0, 0);
    Place(b, 103, 0, 4);
    TargetPoint* from = Make();
    TargetPoint* to = Make();
    from->SetKind(TargetPoint::kFixed);
    to->SetKind(TargetPoint::kFixed);
    EXPECT_TRUE(from->MeasureTo(*to, nullptr));
    from->SetWorldPosition(At(0, 1, 0, a));
    to->SetWorldPosition(At(0, 1, 0, b));
    from->SetRadius(1.0f);
    to->SetRadius(1.5f);
    TargetMeasure measure;
    ASSERT_TRUE(from->MeasureTo(*to, &measure));
    EXPECT_FLOAT_EQ(measure.dx, 3.0f);
    EXPECT_FLOAT_EQ(measure.dy, 0.0f);
    EXPECT_FLOAT_EQ(measure.dz, 4.0f);
    EXPECT_FLOAT_EQ(measure.horizontalDistance, 2.5f);
    EXPECT_FLOAT_EQ(measure.distance, 2.5f);
    to->SetRadius(10.0f);
    ASSERT_TRUE(from->MeasureTo(*to, &measure));
    EXPECT_FLOAT_EQ(measure.distance, -6.0f);  // overlapping spheres
    TargetPoint* none = Make();
    EXPECT_FALSE(from->MeasureTo(*none, &measure));
    EXPECT_FALSE(none->MeasureTo(*from, nullptr));
}

TEST_F(TargetPointFixture, LockOnAndMarks)
{
    world.entities[6] = {};
    TargetPoint* point = Make();
    EXPECT_FALSE(point->CanLockOn());  // no entity
    point->SetEntity(6);
    point->SetKind(TargetPoint::kEntity);
    EXPECT_FALSE(point->CanLockOn());
    point->SetFlag(5, false);
    EXPECT_TRUE(point->CanLockOn());
    point->SetFlag(3, false);  // the character's state decides
    EXPECT_FALSE(point->CanLockOn());
    world.entities[6].lockable = true;
    EXPECT_TRUE(point->CanLockOn());
    point->SetFlag(0, false);
    EXPECT_FALSE(point->CanLockOn());

    EXPECT_TRUE(point->IsMarkable());
    world.entities[6].stateBits = true;
    EXPECT_FALSE(point->IsMarkable());
    world.entities[6].stateBits = false;
    world.suppressMarks = true;
    EXPECT_FALSE(point->IsMarkable());
    world.suppressMarks = false;
    point->SetStateBits(TargetPoint::kStateNotMarkable);
    EXPECT_FALSE(point->IsMarkable());
    TargetPoint* free = Make();
    EXPECT_TRUE(free->IsMarkable());
}

TEST_F(TargetPointFixture, FindAndResolveUsablePoints)
{
    world.entities[10] = {};
    world.entities[11] = {};
    world.entities[12] = {};
    TargetPoint* unboundState = Make();  // usable, but state bit 0 clear
    unboundState->SetKind(TargetPoint::kEntity);
    unboundState->SetEntity(11);
    unboundState->SetStateBits(0);
    TargetPoint* bound = Make();
    bound->SetKind(TargetPoint::kEntity);
    bound->SetEntity(11);
    world.entities[11].points = {nullptr, unboundState, bound};
    EXPECT_EQ(FindEntityTargetPoint(11, false), unboundState);
    EXPECT_EQ(FindEntityTargetPoint(11, true), bound);
    EXPECT_EQ(FindEntityTargetPoint(0, false), nullptr);

    TargetPoint* blocked = Make();
    blocked->SetKind(TargetPoint::kEntity);
    blocked->SetEntity(10);
    blocked->SetFlag(1, false);
    EXPECT_EQ(ResolveUsableTargetPoint(nullptr, false), nullptr);
    EXPECT_EQ(ResolveUsableTargetPoint(bound, false), bound);
    EXPECT_EQ(ResolveUsableTargetPoint(blocked, false), nullptr);
    world.entities[10].linked = {12, 11};
    EXPECT_EQ(ResolveUsableTargetPoint(blocked, true), bound);  // through a linked entity
    TargetPoint* none = Make();
    EXPECT_EQ(ResolveUsableTargetPoint(none, false), nullptr);
}

TEST_F(TargetPointFixture, ShutdownUnlinksButPointsLiveOn)
{
    TargetPoint* point = Make();
    point->SetKind(TargetPoint::kEntity);
    point->SetEntity(99);  // not in the world
    manager->Shutdown();
    EXPECT_EQ(manager->GetActiveCount(), 0u);
    Update();  // not refreshed any more
    EXPECT_EQ(point->GetKind(), TargetPoint::kEntity);
}

}  // namespace
