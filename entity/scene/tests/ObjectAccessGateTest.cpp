#include "entity/scene/ObjectAccessGate.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "platform/scene/SceneNode.h"
#include "world/StreamingInterestPoint.h"

namespace {

using namespace script_node_test;

class RecordingOwner final : public ObjectAccessOwner {
public:
    bool CompletionQuery(int32_t level, int32_t) override
    {
        queries.push_back(level);
        return complete;
    }
    std::vector<int32_t> queries;
    bool complete = true;
    void OnAccess(const ObjectStateRecord&, int32_t request, DeltaTimer*) override { requests.push_back(request); }
    void OnAccessLevel(int32_t level, bool, bool) override { levels.push_back(level); }
    std::vector<int32_t> requests;
    std::vector<int32_t> levels;
};

class ObjectAccessGateTest : public ScriptNodeFixture {
protected:
    ObjectAccessGateDesc Desc(bool locked)
    {
        ObjectAccessGateDesc desc;
        desc.owner = &owner;
        desc.locked = locked;
        return desc;
    }
    RecordingOwner owner;
};

TEST_F(ObjectAccessGateTest, TheBaseInputOfALockedGateClimbsFromOneToFour)
{
    ObjectAccessGate gate;
    gate.Setup(Desc(true));
    gate.Evaluate(1u << ObjectAccessGate::kBase, false);
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kBase), 1);
    gate.Start();
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kBase), 2);
    EXPECT_EQ(gate.GetLevel(), 2);
    gate.Unlock();
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kBase), 3);
    gate.Open();
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kBase), 4);
    EXPECT_EQ(owner.levels, (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(ObjectAccessGateTest, AGateHoldingStreamingWaitsForItsInterestPoint)
{
    SceneNode sector;
    ObjectAccessGateDesc desc = Desc(false);
    desc.holdStreaming = true;
    desc.position.sector = &sector;
    desc.position.local = Vector3{1.0f, 2.0f, 3.0f};
    const uint32_t before = CountStreamingInterestPoints();
    uint64_t point = 0;
    {
        ObjectAccessGate gate;
        gate.Setup(desc);
        point = gate.GetInterestPoint();
        ASSERT_NE(point, 0u);
        EXPECT_EQ(FindStreamingInterestCallbacks(point), &gate);
        WorldPosition at;
        ASSERT_TRUE(GetStreamingInterestPosition(point, &at));
        EXPECT_EQ(at.local.z, 3.0f);
        gate.Start();
        EXPECT_EQ(gate.GetInput(ObjectAccessGate::kStreaming), 1);
        EXPECT_EQ(gate.GetLevel(), 1);
        FindStreamingInterestCallbacks(point)->OnStreamingLevel(2);
        EXPECT_EQ(gate.GetLevel(), 2);
        owner.complete = false;
        FindStreamingInterestCallbacks(point)->OnStreamingComplete();
        EXPECT_EQ(gate.GetLevel(), 2) << "the owner refused the completion at level 2";
        owner.complete = true;
        FindStreamingInterestCallbacks(point)->OnStreamingComplete();
        EXPECT_EQ(gate.GetLevel(), 4);
        owner.queries.clear();
        owner.complete = false;
        EXPECT_FALSE(gate.MayReleaseStreaming()) << "at level 4 the owner decides";
        EXPECT_EQ(owner.queries, (std::vector<int32_t>{4}));
        gate.Reset();
        EXPECT_EQ(FindStreamingInterestCallbacks(point), nullptr) << "a reset gate lets its point go";
        EXPECT_TRUE(gate.MayReleaseStreaming());
        gate.Setup(desc);
        point = gate.GetInterestPoint();
        EXPECT_EQ(CountStreamingInterestPoints(), before + 1);
    }
    EXPECT_EQ(FindStreamingInterestCallbacks(point), nullptr) << "a destroyed gate lets its point go";
    EXPECT_EQ(CountStreamingInterestPoints(), before);

    ObjectAccessGate withoutPosition;
    desc.position.sector = nullptr;
    withoutPosition.Setup(desc);
    EXPECT_EQ(withoutPosition.GetInterestPoint(), 0u);
    withoutPosition.Start();
    EXPECT_EQ(withoutPosition.GetInput(ObjectAccessGate::kStreaming), 4) << "no point: the streaming input is open";
}

TEST_F(ObjectAccessGateTest, OffersKeepTheRequestOfHigherOrEqualPriority)
{
    struct Case {
        int32_t first;
        int32_t second;
        int32_t kept;
    };
    for (const Case& c : {Case{5, 3, 5}, Case{3, 5, 5}, Case{3, 4, 3}, Case{4, 6, 6}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        ObjectAccessGate gate;
        gate.Setup(Desc(false));
        EXPECT_TRUE(gate.OfferAccess(c.first));
        EXPECT_TRUE(gate.OfferAccess(c.second));
        EXPECT_EQ(gate.GetPendingRequest(), c.kept);
        owner.requests.clear();
        gate.FlushAccess(nullptr);
        EXPECT_EQ(owner.requests, (std::vector<int32_t>{c.kept}));
        EXPECT_EQ(gate.GetPendingRequest(), ObjectAccessGate::kNoRequest);
        EXPECT_FALSE(gate.OfferAccess(1)) << "a flushed gate refuses";
    }
}

TEST_F(ObjectAccessGateTest, ConditionSetOneAlwaysBlocks)
{
    ObjectAccessGateDesc desc = Desc(false);
    desc.hasConditions = true;
    desc.conditionSetId = 1;
    ObjectAccessGate gate;
    gate.Setup(desc);
    gate.Start();
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kConditions), 1);
    EXPECT_EQ(gate.GetLevel(), 1);
}

TEST_F(ObjectAccessGateTest, ThePairLowersTheSwitchInput)
{
    ObjectAccessGateDesc desc = Desc(false);
    desc.switchBytes[0] = 1;  // switch
    desc.switchBytes[1] = 1;  // switch gate
    desc.switchBytes[3] = 1;  // pair
    ObjectAccessGate gate;
    gate.Setup(desc);
    gate.Start();
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kSwitch), 1);
    gate.SetSwitchState(1);
    gate.SetPairState(1, 0);
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kSwitch), 2);
    gate.SetPairState(0, 1);
    EXPECT_EQ(gate.GetInput(ObjectAccessGate::kSwitch), 4);
}

TEST_F(ObjectAccessGateTest, KeyedSlotsReadZeroWhenAbsentAndAZeroRecordRemovesTheEntry)
{
    ObjectStateSlot first, second;
    ObjectStateSlotDesc desc;
    desc.kind = 5;
    desc.defaultRecord.value = 9;
    desc.ownerId = 30;
    first.Setup(desc);
    desc.ownerId = 20;
    second.Setup(desc);
    EXPECT_TRUE(first.Read().IsEmpty()) << "an absent key reads as all zero, not as the default";
    ObjectStateRecord record;
    record.value = 7;
    first.Write(record);
    record.value = 8;
    second.Write(record);
    ScriptStateRegistry& registry = g_scriptSystem->GetStateRegistry();
    EXPECT_EQ(registry.keyed[0].key, 20u) << "keys stay sorted";
    EXPECT_EQ(registry.keyed[1].key, 30u);
    EXPECT_EQ(first.Read().value, 7);
    second.Write(ObjectStateRecord{});
    EXPECT_EQ(registry.keyed[0].key, 30u) << "the all-zero record removed the entry";
    EXPECT_EQ(registry.keyed[1].key, 0u);
    EXPECT_TRUE(second.Read().IsEmpty());
    registry.frozen = true;
    first.Write(ObjectStateRecord{});
    EXPECT_EQ(first.Read().value, 7) << "a frozen registry takes no writes";
}

TEST_F(ObjectAccessGateTest, MessageSlotsHoldWhatTheirStateMessageCarries)
{
    ObjectStateSlot slot;
    ObjectStateSlotDesc desc;
    desc.kind = 1;
    desc.ownerId = 4;
    desc.defaultRecord.value = 2;
    desc.registerHandler = true;
    slot.Setup(desc);
    EXPECT_EQ(slot.Read().value, 2);
    ObjectStateRecord record;
    record.value = 6;
    slot.Write(record);
    EXPECT_EQ(slot.Read().value, 6) << "the posted message came back to the slot";
}

TEST_F(ObjectAccessGateTest, AccessReactions)
{
    EXPECT_EQ(SelectAccessReaction(1, false, false, false, false, false, true, false, false), 1);
    EXPECT_EQ(SelectAccessReaction(2, true, false, false, true, false, false, true, false), 2);
    EXPECT_EQ(SelectAccessReaction(2, false, true, false, true, false, false, false, false), 3);
    EXPECT_EQ(SelectAccessReaction(2, false, false, false, false, true, false, false, false), 4);
    EXPECT_EQ(SelectAccessReaction(3, false, false, false, true, false, false, false, true), 5);
    EXPECT_EQ(SelectAccessReaction(4, false, false, false, false, true, false, false, false), 6);
    EXPECT_EQ(SelectAccessReaction(4, false, false, true, false, true, false, false, false), 2);
    EXPECT_EQ(SelectAccessReaction(9, true, true, true, true, true, true, true, true), 0);
}

}  // namespace
