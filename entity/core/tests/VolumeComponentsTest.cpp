#include "entity/core/VolumeGroupComponent.h"
#include "entity/core/VolumeSensorComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/tables/DataRow.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolume.h"
#include "physics/TriggerVolumeSystem.h"
#include "story/EventBus.h"

namespace {

class EventRecorder final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override { events.push_back(event); }
    std::vector<GameEvent> events;
};

class NullTriggerListener final : public TriggerVolumeListener {
public:
    void OnEntered(const TriggerEntry&) override {}
    void OnLeft(const TriggerEntry&) override {}
};

class VolumeComponentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(triggers.Initialize());
        g_triggerVolumeSystem = &triggers;
        g_eventBus = &bus;
        bus.AddListener(&recorder);
        entity = std::make_unique<Entity>(EntityId(0x02000005u), 0x01000000u, nullptr);
        entity->layoutId = 4321;
        sensors.SetEntity(entity.get());
        groups.SetEntity(entity.get());
    }
    void TearDown() override
    {
        sensors.Shutdown(entity.get());
        groups.Shutdown(entity.get());
        volume->Release();
        triggers.Shutdown();
        g_triggerVolumeSystem = nullptr;
        g_eventBus = nullptr;
    }

    TriggerVolumeSystem triggers;
    EventBus bus;
    EventRecorder recorder;
    std::unique_ptr<Entity> entity;
    VolumeSensorComponent sensors;
    VolumeGroupComponent groups;
    AttachedCollisionObject* volume = new AttachedCollisionObject();
};

TEST_F(VolumeComponentsTest, SensorsGetIdsPastZeroTheEntityAndTheDefaultListener)
{
    NullTriggerListener listener;
    sensors.defaultListener = &listener;
    triggers.SetIdCounters(0xFFFFFFFFu, 0);
    TriggerVolume* first = sensors.CreateSensor(volume);
    TriggerVolume* second = sensors.CreateSensor(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetId(), 1u);
    EXPECT_EQ(second->GetId(), 2u);
    EXPECT_EQ(first->GetOwnerEntityId(), 0x02000005u);
    EXPECT_EQ(first->GetListener(0), &listener);
    EXPECT_EQ(volume->GetVolumeKind(), TriggerVolume::kLinkKind);
    EXPECT_EQ(volume->Owner().linkTarget, first);
    // The component's reference is the only one.
    EXPECT_EQ(first->ReferenceCount(), 1);
    EXPECT_EQ(sensors.GetSensorCount(), 2u);

    sensors.Shutdown(entity.get());
    EXPECT_EQ(sensors.GetSensorCount(), 0u);
    EXPECT_EQ(triggers.GetVolumeCount(), 0u);
    EXPECT_EQ(volume->GetVolumeKind(), 0);
}

TEST_F(VolumeComponentsTest, BroadcastCarriesSixArgumentsPerEntryInOrder)
{
    TriggerVolume* first = sensors.CreateSensor(volume);
    TriggerVolume* second = sensors.CreateSensor(nullptr);
    sensors.BroadcastValues(true);
    EXPECT_TRUE(recorder.events.empty()) << "no entries, no events";

    TriggerEntry entry;
    entry.keyA = 9;
    entry.parameter1 = 11;
    entry.parameter3 = 33;
    entry.word = 99;
    entry.keyB = 0x02000007u;
    entry.entityId = 555;
    first->AppendEntry(entry);
    entry.parameter1 = 12;
    second->AppendEntry(entry);

    sensors.BroadcastValues(true);
    sensors.BroadcastValues(false);
    ASSERT_EQ(recorder.events.size(), 4u);
    const GameEvent& event = recorder.events[0];
    ASSERT_EQ(event.GetArgumentCount(), 6u);
    const uint32_t kinds[6] = {1, 2, 3, 4, 5, 6};
    const uint64_t values[6] = {304, 11, 0x02000007u, 33, 0x02000007u, 555};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(event.GetArgument(i).kind, kinds[i]) << i;
        EXPECT_EQ(event.GetArgument(i).value, values[i]) << i;
    }
    EXPECT_EQ(recorder.events[1].GetParam1(), 12);
    EXPECT_EQ(recorder.events[2].GetEventId(), 305u);
    EXPECT_EQ(recorder.events[3].GetParam1(), 12);
}

TEST_F(VolumeComponentsTest, GroupsCarryTheEntityAndAreRemovedOnlyByTheirComponent)
{
    triggers.SetIdCounters(0, 0xFFFFFFFFu);
    TriggerSource* group = groups.CreateGroup(6, 70);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 1u);
    EXPECT_EQ(group->entry.parameter1, 6u);
    EXPECT_EQ(group->entry.parameter3, 70u);
    EXPECT_EQ(group->entry.keyB, 0x02000005u);
    EXPECT_EQ(group->entry.entityId, 4321u);
    EXPECT_EQ(group->entry.flags, TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep);
    EXPECT_EQ(groups.CreateGroup(6, 71)->GetId(), 2u);

    VolumeGroupComponent others;
    others.SetEntity(entity.get());
    TriggerSource* foreign = others.CreateGroup(1, 1);
    EXPECT_FALSE(groups.RemoveGroup(foreign));
    EXPECT_FALSE(groups.RemoveGroup(nullptr));
    EXPECT_EQ(triggers.GetSourceCount(), 3u);
    EXPECT_TRUE(groups.RemoveGroup(group));
    EXPECT_FALSE(groups.RemoveGroup(group));
    EXPECT_EQ(groups.GetGroupCount(), 1u);
    EXPECT_EQ(triggers.GetSourceCount(), 2u);
    others.Shutdown(entity.get());
}

TEST_F(VolumeComponentsTest, WithoutTheSystemNothingIsMade)
{
    g_triggerVolumeSystem = nullptr;
    EXPECT_EQ(sensors.CreateSensor(volume), nullptr);
    EXPECT_EQ(groups.CreateGroup(1, 2), nullptr);
    EXPECT_EQ(volume->GetVolumeKind(), 0);
}

// A row of one key whose data record is `data`.
struct FakeRow {
    explicit FakeRow(std::vector<uint8_t> data) : bytes(8 + data.size())
    {
        const int32_t offset = 8;
        std::memcpy(bytes.data() + 4, &offset, 4);
        std::memcpy(bytes.data() + 8, data.data(), data.size());
        row.keyWord = 1;
        row.entry = bytes.data();
    }
    std::vector<uint8_t> bytes;
    DataRow row;
};

TEST(VolumeSensorManagerTest, WalkingCharactersAndMarkedObjectsNeedSensors)
{
    // The indices an entity manager gives the two types (rows 15 and 6).
    g_componentTypeIndex<VolumeSensorComponent> = 16;
    g_componentTypeIndex<AttachedObjectComponent> = 7;
    VolumeSensorComponentManager manager(kComponentTypeTable[15]);
    std::vector<uint8_t> characterData(8, 0);
    std::vector<uint8_t> objectData(48, 0);
    objectData[40] = 1;
    FakeRow walker(characterData);
    characterData[4] = 7;
    FakeRow sevenKind(characterData);
    FakeRow marked(objectData);
    objectData[40] = 0;
    FakeRow unmarked(objectData);

    struct Case {
        const DataRow* character;
        const DataRow* object;
        bool required;
    };
    const Case cases[] = {
        {&walker.row, nullptr, true},
        {&sevenKind.row, &marked.row, false},  // a character row decides alone
        {nullptr, &marked.row, true},
        {nullptr, &unmarked.row, false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        OriginRows rows;
        rows.rows[kRowTable26] = c.character;
        rows.rows[kRowTable37] = c.object;
        ComponentMask mask;
        manager.DeclareComponentTypes(mask, EntityCreateInfo(), rows);
        EXPECT_EQ(mask.Test(g_componentTypeIndex<VolumeSensorComponent>), c.required);
        EXPECT_EQ(mask.Test(g_componentTypeIndex<AttachedObjectComponent>), c.required);
    }
}

}  // namespace
