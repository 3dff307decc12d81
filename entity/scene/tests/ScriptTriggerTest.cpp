#include "entity/scene/ScriptTrigger.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/scene/EntityFilter.h"
#include "entity/scene/ScriptTaskHandle.h"
#include "entity/scene/SpawnSchedule.h"
#include "game/world/WorldObject.h"
#include "story/ScriptSystem.h"

namespace {

ScriptTriggerSetup TriggerSetup(uint32_t idA, uint32_t idB, std::vector<std::pair<uint32_t, uint8_t>> bytes)
{
    ScriptTriggerSetup setup;
    setup.idA = idA;
    setup.idB = idB;
    for (const auto& [index, value] : bytes) {
        setup.S(index) = value;
    }
    return setup;
}

TEST(ScriptTriggerTest, SetupChoosesTheKindOrFails)
{
    struct Case {
        const char* name;
        ScriptTriggerSetup setup;
        int32_t kind;  // -1: the setup fails
    };
    const Case cases[] = {
        {"no id and no kind byte", TriggerSetup(0, 5, {{16, 1}}), -1},
        {"S22", TriggerSetup(0, 0, {{22, 1}, {23, 1}}), 5},
        {"S23 with S16", TriggerSetup(1, 0, {{23, 1}, {16, 1}}), 7},
        {"S23", TriggerSetup(1, 0, {{23, 1}}), 6},
        {"S26", TriggerSetup(0, 0, {{26, 1}}), 8},
        {"S16", TriggerSetup(1, 0, {{16, 1}}), 0},
        {"S16 with an id B", TriggerSetup(1, 2, {{16, 1}}), -1},
        {"id B", TriggerSetup(1, 2, {}), 1},
        {"id B with S17", TriggerSetup(1, 2, {{17, 1}}), -1},
        {"id B with S18", TriggerSetup(1, 2, {{18, 1}}), 4},
        {"S17", TriggerSetup(1, 0, {{17, 1}}), 2},
        {"id A alone", TriggerSetup(1, 0, {}), 3},
    };
    for (const Case& c : cases) {
        ScriptTrigger trigger;
        EXPECT_EQ(trigger.Setup(c.setup), c.kind >= 0) << c.name;
        if (c.kind >= 0) {
            EXPECT_EQ(trigger.GetKind(), c.kind) << c.name;
        }
    }
}

TEST(ScriptTriggerTest, KindFourWithoutACountWaitsForItsSecondEvent)
{
    ScriptTrigger trigger;
    ASSERT_TRUE(trigger.Setup(TriggerSetup(10, 20, {{18, 1}, {21, 1}})));
    EXPECT_EQ(trigger.GetKind(), 4);
    EXPECT_EQ(trigger.GetCount(), -1);
    EXPECT_EQ(trigger.GetPhase(), 1);
    EXPECT_EQ(trigger.OnEvent(20), 0) << "a disabled trigger hears nothing";
    trigger.SetActive(true);
    trigger.SetEnabled(true);
    EXPECT_EQ(trigger.GetState(), 2) << "enabled while active: not armed yet";
    EXPECT_EQ(trigger.OnEvent(10), 1) << "id A gives the first reaction (O2 from input 3)";
    EXPECT_EQ(trigger.OnEvent(20), 2);
    EXPECT_TRUE(trigger.IsArmed());
    EXPECT_EQ(trigger.GetState(), 3);
    EXPECT_EQ(trigger.OnEvent(99), 0);

    trigger.SetCount(1);
    EXPECT_EQ(trigger.GetPhase(), 2) << "with its count it no longer waits";
}

TEST(ScriptTriggerTest, DisablingForgetsBothEvents)
{
    ScriptTrigger trigger;
    ASSERT_TRUE(trigger.Setup(TriggerSetup(10, 20, {})));
    trigger.SetEnabled(true);
    EXPECT_EQ(trigger.OnEvent(10), 0);
    EXPECT_EQ(trigger.OnEvent(20), 2) << "kind 1 without a count handles id B";
    EXPECT_EQ(trigger.GetIdACount(), 1);
    EXPECT_TRUE(trigger.HasSeenIdB());
    trigger.SetEnabled(false);
    EXPECT_EQ(trigger.GetIdACount(), 0);
    EXPECT_FALSE(trigger.HasSeenIdB());
    EXPECT_EQ(trigger.OnEvent(10), 0);
}

TEST(SpawnScheduleTest, ModesGiveTheirDelaysAndEqualKeysKeepTheirOrder)
{
    const uint32_t keys[] = {7, 3, 7, 1};
    struct Case {
        int32_t mode;
        std::vector<float> delays;
    };
    const Case cases[] = {
        {0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {1, {1.0f, 1.5f, 2.0f, 2.5f}},
        {3, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SpawnSchedule schedule;
        schedule.Build(keys, 4, c.mode, 1.0f, 3.0f);
        std::vector<float> delays;
        std::vector<uint64_t> inputs;
        float delay;
        SpawnSchedule::Entry entry;
        while (schedule.Next(&delay, &entry)) {
            delays.push_back(delay);
            inputs.push_back(entry.input);
        }
        EXPECT_EQ(delays, c.delays) << "mode " << c.mode;
        EXPECT_EQ(inputs, (std::vector<uint64_t>{3, 1, 0, 2})) << "mode " << c.mode;
    }

    SpawnSchedule none;
    none.Build(keys, 4, 4, 1.0f, 3.0f);
    float delay;
    SpawnSchedule::Entry entry;
    EXPECT_FALSE(none.Next(&delay, &entry));
}

TEST(SpawnScheduleTest, RandomOrderTakesEveryTargetOnceOverTheWindow)
{
    std::vector<uint32_t> keys(70);
    for (uint32_t i = 0; i < keys.size(); ++i) {
        keys[i] = i;
    }
    SpawnSchedule schedule;
    schedule.Build(keys.data(), uint32_t(keys.size()), 2, 0.0f, 64.0f);
    EXPECT_EQ(schedule.GetCount(), 64u) << "at most 64 targets";
    std::vector<bool> seen(64, false);
    float delay;
    SpawnSchedule::Entry entry;
    uint32_t n = 0;
    while (schedule.Next(&delay, &entry)) {
        ASSERT_LT(entry.input, 64u);
        EXPECT_FALSE(seen[entry.input]);
        seen[entry.input] = true;
        EXPECT_FLOAT_EQ(delay, float(n));
        ++n;
    }
    EXPECT_EQ(n, 64u);
}

TEST(SpawnPointTest, AUsedPointWaitsForItsReuseTimeAndRowsAreTriedInTurn)
{
    const SpawnPlanePoint points[] = {{10.0f, 0.0f}, {20.0f, 0.0f}};
    SpawnPointRecord records[2];
    SpawnSelection near;
    near.nearTerm = 6.0f;
    near.farTerm = 1.0f;
    near.baseDistance = 1.0f;  // band 5 to 2: rejects every point
    near.distanceTest = true;
    SpawnSelection reuse;
    reuse.minReuseSeconds = 3.0f;
    reuse.reuseTest = true;
    reuse.distanceTest = true;
    reuse.nearTerm = 0.0f;
    reuse.farTerm = 25.0f;
    reuse.baseDistance = 5.0f;  // band -5 to 30, preferring the middle
    const SpawnSelection rows[] = {near, reuse};
    uint32_t index = 99;
    ASSERT_TRUE(PickSpawnPoint(rows, 2, records, points, 2, SpawnPlanePoint{}, nullptr, 0, &index));
    EXPECT_EQ(index, 0u) << "the second row is tried and prefers the point nearer its middle";
    records[0].MarkUsed();
    records[0].Advance(2.5f);
    records[1].Advance(1.0f);
    ASSERT_TRUE(PickSpawnPoint(rows, 2, records, points, 2, SpawnPlanePoint{}, nullptr, 0, &index));
    EXPECT_EQ(index, 1u) << "point 0 waits for its reuse time";
    records[0].Advance(0.5f);
    ASSERT_TRUE(PickSpawnPoint(rows, 2, records, points, 2, SpawnPlanePoint{}, nullptr, 0, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(PickSpawnPoint(rows, 1, records, points, 2, SpawnPlanePoint{}, nullptr, 0, &index));
}

}  // namespace

namespace {

class ScriptTaskHandleTest : public ::testing::Test {
protected:
    void SetUp() override { g_scriptSystem = CreateWorldObject<ScriptSystem>(); }
    void TearDown() override { DestroyWorldObject(g_scriptSystem); }
    static ScriptTaskKey Key(uint32_t id)
    {
        ScriptTaskKey key;
        key.words[0] = id;
        return key;
    }
};

TEST_F(ScriptTaskHandleTest, AHandleWithoutAKeyIgnoresStopAndSignal)
{
    ScriptTaskTable& table = g_scriptSystem->GetTaskTable();
    ScriptTaskHandle handle;
    handle.Signal();
    handle.Stop();
    EXPECT_EQ(table.GetStopCount(), 0u);
    EXPECT_FALSE(handle.Start(true).started);
    EXPECT_TRUE(handle.IsFinished()) << "a start that starts nothing counts as finished";
}

TEST_F(ScriptTaskHandleTest, StartSignalStopFollowTheTaskNode)
{
    ScriptTaskTable& table = g_scriptSystem->GetTaskTable();
    table.Define(Key(5));
    ScriptTaskHandle handle;
    handle.SetTask(Key(5), 77);
    ASSERT_TRUE(handle.Start(true).started);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_FALSE(handle.IsIdle());
    handle.Signal();
    EXPECT_EQ(table.GetSignalCount(Key(5)), 1u);
    table.Finish(Key(5));
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(handle.IsIdle());

    ASSERT_TRUE(handle.Start(false).started);
    EXPECT_TRUE(handle.IsDeferred());
    EXPECT_FALSE(handle.IsRunning()) << "a deferred start does not run at once";
    table.SetSlotsBusy(Key(5), true);
    EXPECT_FALSE(handle.IsIdle()) << "its script slots are busy";
    handle.Reset();
    EXPECT_EQ(table.GetStopCount(), 1u);
    EXPECT_FALSE(handle.IsFinished()) << "the handle let go of the node before it was stopped";
    EXPECT_FALSE(handle.GetKey().IsSet());
}

}  // namespace


namespace {

TEST(EntityFilterTest, AKindZeroIdNeedsBothItsKindBitAndItsIdBit)
{
    EntityFilter filter(64);
    struct Case {
        const char* name;
        bool kind0;
        bool kind2;
        bool id5;
        uint32_t entityId;
        bool accepted;
    };
    const Case cases[] = {
        {"kind 0, both bits", true, false, true, 5, true},
        {"kind 0, only the kind bit", true, false, false, 5, false},
        {"kind 0, only the id bit", false, false, true, 5, false},
        {"kind 2 with its kind bit", false, true, false, 0x02000005u, true},
        {"kind 2 without its kind bit", true, false, true, 0x02000005u, false},
        {"an id past the bitset", true, false, true, 900, false},
    };
    for (const Case& c : cases) {
        filter.SetKind(0, c.kind0);
        filter.SetKind(2, c.kind2);
        filter.SetId(5, c.id5);
        EXPECT_EQ(filter.AcceptsId(c.entityId), c.accepted) << c.name;
    }
    EXPECT_FALSE(filter.Accepts(nullptr));
}

}  // namespace
