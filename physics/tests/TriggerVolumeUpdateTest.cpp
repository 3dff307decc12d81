// The trigger volumes' overlap pass against real physics worlds: sources on attached objects of the
// trigger layer, a watched sphere walked through them, the frame's update and comparison steps.
#include "host/thread/HostThread.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolume.h"
#include "physics/TriggerVolumeSystem.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/PlacedObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The trigger layer (bit 23 of the layer mask, in world 1).
constexpr LayerMask kTriggerUpdateLayer = 0x800000;
// The watched volumes sit on another layer of world 1.
constexpr LayerMask kTriggerUpdateWatcher = 0x100000;

TriggerOwnerState g_triggerUpdateOwner;
std::vector<uint32_t> g_triggerUpdateEvents;  // event id * 1000 + the entry's key A

TriggerOwnerState TriggerUpdateOwner(uint32_t) { return g_triggerUpdateOwner; }
void RecordTriggerUpdateEvent(uint32_t eventId, const TriggerEntry& entry, uint32_t)
{
    g_triggerUpdateEvents.push_back(eventId * 1000 + entry.keyA);
}

class TriggerVolumeUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        SceneNodePoolParameters parameters;
        parameters.capacity = 16;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        manager = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->Initialize());
        g_collisionQueryManager = manager;  // the volume steps ask the world's manager
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
        ASSERT_TRUE(system.Initialize());
        holder = manager->CreateBodyInterface();
        ASSERT_NE(holder, nullptr);
        sector = SceneNodePool::Get()->CreateNode(0);
        g_triggerUpdateOwner = TriggerOwnerState{};
        g_triggerUpdateOwner.exists = true;
        g_triggerUpdateOwner.active = true;
        g_triggerUpdateOwner.player = true;
        g_triggerUpdateEvents.clear();
        SetTriggerOwnerQuery(&TriggerUpdateOwner);
        SetTriggerEventSink(&RecordTriggerUpdateEvent);
        timer.delta = 5000;
    }
    void TearDown() override
    {
        SetTriggerEventSink(nullptr);
        SetTriggerOwnerQuery(nullptr);
        for (TriggerSource* source : sources)
            source->Release();
        for (AttachedCollisionObject* object : objects)
            object->Release();
        if (holder != nullptr)
            holder->Release();
        system.Shutdown();
        if (manager != nullptr) {
            g_collisionQueryManager = nullptr;
            manager->Shutdown();
            DestroyWorldObject(manager);
        }
        if (sector != nullptr)
            sector->Release();
        SceneNodePool::Destroy();
        StopPhysics();
        pool.Stop();
    }
    // A sphere of the trigger layer at x, linked to a source with key A `key`.
    void AddSource(uint32_t key, float x, float radius, uint32_t flags = TriggerEntry::kConfirmed)
    {
        AttachedCollisionObject* body = Sphere(radius, x, kTriggerUpdateLayer);
        TriggerEntry entry;
        entry.keyA = key;
        entry.keyB = 7;
        entry.parameter1 = 43;
        entry.flags = flags;
        TriggerSource* source = system.CreateSource(entry);
        ASSERT_NE(source, nullptr);
        source->LinkBody(body);
        sources.push_back(source);
    }
    AttachedCollisionObject* Sphere(float radius, float x, LayerMask layers)
    {
        AttachedCollisionObject* object = manager->CreateAttachedHierarchy(holder->Get(), CollisionBodyOwner{});
        ShapeDesc sphere;
        sphere.SetSphere(radius, 0);
        ShapeChildProperties properties;
        properties.filter.collideWith = layers;
        object->Setup(sphere, properties, WorldPosition{sector, {x, 0, 0}}, Vector3{});
        objects.push_back(object);
        return object;
    }
    // A frame: the watched object moves, the hierarchies sync, the volumes update and compare.
    void Frame(AttachedCollisionObject* watched, float x)
    {
        watched->SetTransform(WorldPosition{sector, {x, 0, 0}}, Vector3{});
        manager->SyncHierarchies(timer);
        system.UpdateVolumes();
        system.CompareVolumes();
    }

    JobWorkerPool pool;
    CollisionQueryManager* manager = nullptr;
    TriggerVolumeSystem system;
    BodyInterfaceHolder* holder = nullptr;
    SceneNode* sector = nullptr;
    std::vector<AttachedCollisionObject*> objects;
    std::vector<TriggerSource*> sources;
    DeltaTimer timer;
};

TEST_F(TriggerVolumeUpdateTest, APlayerWalkedThroughThreeSourcesHearsEachEnterAndLeaveOnce)
{
    AddSource(1, 5.0f, 0.5f);
    AddSource(2, 10.0f, 0.5f);
    AddSource(3, 15.0f, 0.5f);
    AttachedCollisionObject* watched = Sphere(0.5f, 0.0f, kTriggerUpdateWatcher);
    TriggerVolume* volume = system.CreateVolume(system.NextVolumeId(), 42);
    ASSERT_NE(volume, nullptr);
    volume->SetWatchedObject(watched);
    manager->SyncHierarchies(timer);
    for (int step = 0; step <= 40; ++step)
        Frame(watched, 0.5f * float(step));
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300001, 304001, 301001, 305001, 300002, 304002, 301002,
                                                            305002, 300003, 304003, 301003, 305003}));

    // Another character's volume hears only the plain events; destroying it reports what it
    // holds as left.
    g_triggerUpdateOwner.player = false;
    g_triggerUpdateEvents.clear();
    Frame(watched, 10.0f);
    Frame(watched, 10.0f);
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300002}));
    volume->Release();
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300002, 301002}));
}

TEST_F(TriggerVolumeUpdateTest, ASourceOnlyTheSweepMetEntersAndLeavesInOneFrame)
{
    AddSource(9, 5.0f, 0.2f, TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep);
    AttachedCollisionObject* watched = Sphere(0.3f, 0.0f, kTriggerUpdateWatcher);
    TriggerVolume* volume = system.CreateVolume(system.NextVolumeId(), 42);
    volume->SetWatchedObject(watched);
    manager->SyncHierarchies(timer);
    Frame(watched, 0.0f);
    Frame(watched, 10.0f);  // straight past the source
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300009, 304009, 301009, 305009}));
    EXPECT_EQ(volume->GetCurrentEntries().count, 0u);

    // Not the player's volume: nothing sweeps, the pass is not seen.
    g_triggerUpdateOwner.player = false;
    g_triggerUpdateEvents.clear();
    Frame(watched, 0.0f);
    EXPECT_TRUE(g_triggerUpdateEvents.empty());
    volume->Release();
}

TEST_F(TriggerVolumeUpdateTest, OwnersThatDoNotTriggerFindNothing)
{
    AddSource(4, 0.0f, 0.5f);
    AttachedCollisionObject* watched = Sphere(0.5f, 0.0f, kTriggerUpdateWatcher);
    TriggerVolume* volume = system.CreateVolume(system.NextVolumeId(), 42);
    volume->SetWatchedObject(watched);
    manager->SyncHierarchies(timer);

    // A character row whose byte 25 is 0: no events, and the comparison after it is skipped.
    g_triggerUpdateOwner.hasCharacterRow = true;
    g_triggerUpdateOwner.characterTriggers = 0;
    volume->Update(0, false, manager);
    EXPECT_NE(volume->flags & TriggerVolume::kSkipNextComparison, 0u);
    Frame(watched, 0.0f);
    EXPECT_TRUE(g_triggerUpdateEvents.empty());

    // An owner that exists but is not active finds nothing; a missing owner does.
    g_triggerUpdateOwner = TriggerOwnerState{};
    g_triggerUpdateOwner.exists = true;
    Frame(watched, 0.0f);
    EXPECT_TRUE(g_triggerUpdateEvents.empty());
    g_triggerUpdateOwner.exists = false;
    Frame(watched, 0.0f);
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300004}));

    // With the placed-shape flag the shape where it stands is asked: the same source.
    volume->Update(0, true, manager);
    ASSERT_EQ(volume->GetCurrentEntries().count, 1u);
    EXPECT_EQ(volume->GetCurrentEntries().entries[0].keyA, 4u);
    volume->Release();
}

TEST(TriggerEntryTest, EntryTestsByModeAndDuplicateMerging)
{
    struct Case {
        uint32_t mode;
        uint32_t parameter1;
        bool passes;
    };
    // Without data tables or placed objects: modes 0 and 2 fail, 1 and 3 look at parameter 1.
    const Case cases[] = {{0, 43, false}, {1, 43, true}, {1, 9, false}, {2, 43, false},
                          {3, 9, true},   {3, 61, true}, {3, 43, false}, {4, 0, true}};
    for (const Case& c : cases) {
        TriggerEntry entry;
        entry.parameter1 = c.parameter1;
        EXPECT_EQ(PassesTriggerEntryTest(c.mode, entry), c.passes) << "mode " << c.mode << ", " << c.parameter1;
    }

    TriggerEntryList list;
    for (uint32_t key : {1u, 2u, 1u, 3u, 2u}) {
        TriggerEntry entry;
        entry.keyA = key;
        entry.flags = key == 1 && list.count == 2 ? TriggerEntry::kConfirmedBySweep : TriggerEntry::kConfirmed;
        list.Append(entry);
    }
    list.MergeDuplicates();
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.entries[0].flags, TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep);
    EXPECT_EQ(list.entries[2].keyA, 3u);
}

}  // namespace

namespace {

// A placement record of a trigger object: its kind, and its data (sub-kind, row of table 497).
std::vector<uint8_t> TriggerPlacementRecord(uint32_t kind, uint32_t subKind, uint32_t row)
{
    std::vector<uint8_t> record(128, 0);
    const uint32_t dataAt = 96;
    std::memcpy(record.data() + 4, &kind, 4);
    std::memcpy(record.data() + 88, &dataAt, 4);
    std::memcpy(record.data() + 92, &row, 4);
    std::memcpy(record.data() + dataAt, &subKind, 4);
    return record;
}

TEST_F(TriggerVolumeUpdateTest, TheSourceTablesFilterTheEntriesOfACharacterThatTriggers)
{
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({854, 497}));
    TableWriter kinds(1);
    kinds.AddRow({43}, TableWriter::Record({0, 0, 1}));  // byte 8 set
    kinds.AddRow({44}, TableWriter::Record({0, 0, 0}));
    ASSERT_TRUE(tables.Fill(854, kinds));
    TableWriter objectRows(1);
    objectRows.AddRow({7}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));  // byte 48 set
    objectRows.AddRow({8}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(tables.Fill(497, objectRows));
    PlacedObjectRegistry registry;
    g_placedObjectRegistry = &registry;
    const std::vector<uint8_t> records[] = {TriggerPlacementRecord(2004, 151, 7), TriggerPlacementRecord(2017, 151, 8),
                                            TriggerPlacementRecord(2017, 150, 7), TriggerPlacementRecord(2005, 151, 7)};
    for (uint32_t i = 0; i < 4; ++i) {
        PlacedObjectPart part;
        part.placementRecord = records[i].data();
        registry.SetMainPart(500 + i, part);
    }

    struct Case {
        uint32_t mode;
        uint32_t parameter1;
        uint32_t layoutId;
        bool passes;
    };
    const Case cases[] = {
        {0, 43, 0, true},  {0, 44, 0, false}, {0, 45, 0, false},  // no row
        {2, 43, 500, true}, {2, 43, 501, false},                   // its row's byte 48 is 0
        {2, 43, 502, false}, {2, 43, 503, false}, {2, 44, 500, false}, {2, 43, 599, false},
    };
    for (const Case& c : cases) {
        TriggerEntry entry;
        entry.parameter1 = c.parameter1;
        entry.entityId = c.layoutId;
        EXPECT_EQ(PassesTriggerEntryTest(c.mode, entry), c.passes) << c.mode << " " << c.parameter1 << " " << c.layoutId;
    }

    // Source 1 (kind 43) passes mode 0; source 2 (kind 44) does not and is found only while the
    // owner has no character row, after which it is carried over, not reported left.
    AddSource(1, 0.0f, 0.5f);
    AddSource(2, 0.0f, 0.5f);
    sources[1]->entry.parameter1 = 44;
    AttachedCollisionObject* watched = Sphere(0.5f, 0.0f, kTriggerUpdateWatcher);
    TriggerVolume* volume = system.CreateVolume(system.NextVolumeId(), 42);
    volume->SetWatchedObject(watched);
    manager->SyncHierarchies(timer);
    g_triggerUpdateOwner.player = false;
    Frame(watched, 0.0f);
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300001, 300002}));
    g_triggerUpdateOwner.hasCharacterRow = true;
    Frame(watched, 0.0f);
    Frame(watched, 5.0f);
    EXPECT_EQ(g_triggerUpdateEvents, (std::vector<uint32_t>{300001, 300002, 301001}));
    EXPECT_EQ(volume->GetCurrentEntries().count, 1u);
    volume->Release();
    g_placedObjectRegistry = nullptr;
}

}  // namespace
