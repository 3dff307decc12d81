#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/scene/NodeElementSet.h"
#include "entity/scene/ScriptInstanceTable.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeQueries.h"
#include "entity/scene/tests/ScriptNodeFixture.h"
#include "platform/scene/SceneNode.h"

namespace {

using namespace script_node_test;

// An action that accepts one value, records its commands and reports finished on demand.
class ProbeAction final : public ActionElement {
public:
    void Init(const NodeActionRow&) override {}
    void Reset() override { ++resets; }
    void Command(int32_t command) override { commands.push_back(command); }
    void Update(DeltaTimer&) override {}
    bool IsFinished() const override { return finished; }
    bool Accepts(int32_t candidate) const override { return candidate == accepted; }

    int32_t accepted = -1;
    bool finished = false;
    int32_t resets = 0;
    std::vector<int32_t> commands;
};

class ScriptNodeQueriesTest : public ScriptNodeFixture {
protected:
    // Gives the node an element set with the targets (layout references) and one probe action.
    ProbeAction* GiveSet(ScriptNode& node, std::initializer_list<int32_t> ids, uint32_t flags)
    {
        node.elements = std::make_unique<NodeElementSet>();
        for (int32_t id : ids) {
            NodeTarget target;
            target.reference = EntityReference{id, EntityReference::kKindLayoutId, 0};
            node.elements->targets.push_back(target);
        }
        auto action = std::make_unique<ProbeAction>();
        ProbeAction* probe = action.get();
        node.elements->actions.push_back(std::move(action));
        node.elements->flags = flags;
        return probe;
    }
    static constexpr uint32_t kValidActive = NodeElementSet::kTargetsValid | NodeElementSet::kActive;
};

TEST_F(ScriptNodeQueriesTest, FirstLivePartSkipsPartsNoLongerPlaced)
{
    ScriptNode root, child;
    child.AttachTo(root);
    const PlacedObjectPart* live = Place(2003, 12, 0);
    PlacedObjectPart gone;
    root.AddReferenceEntry({11, &gone});
    child.AddReferenceEntry({0, nullptr});
    child.AddReferenceEntry({12, live});
    EXPECT_EQ(FirstLivePartId(root), 12u);
    ScriptNode empty;
    EXPECT_EQ(FirstLivePartId(empty), 0u);
}

TEST_F(ScriptNodeQueriesTest, MarkedObjectsFollowTheKindAndSubKindMasks)
{
    struct Case {
        uint32_t recordKind;
        uint32_t subKind;
        int32_t objectKind;
        bool taken;
    };
    const Case cases[] = {
        {2004, 5, 3, true},    // kind 3, record kind 2004, sub-kind bit set
        {2017, 5, 3, true},    // record kind 2017 as well
        {2003, 5, 3, false},   // another record kind
        {2004, 17, 3, false},  // sub-kind 17 never
        {2004, 6, 3, false},   // sub-kind bit clear
        {2003, 6, 1, true},    // other kinds need only their kind bit
        {2003, 6, 2, false},   // kind bit clear
    };
    const uint32_t kindMask = (1u << 1) | (1u << 3);
    const uint32_t subKindMask = (1u << 5) | (1u << 17);
    uint32_t layoutId = 100;
    for (const Case& c : cases) {
        ScriptNode root;
        Place(c.recordKind, layoutId, c.subKind);
        root.placedObjects.push_back({layoutId, c.objectKind, 0});
        std::vector<uint64_t> handles;
        AcquireMarkedObjects(root, kindMask, subKindMask, &handles);
        EXPECT_EQ(handles.size(), c.taken ? 1u : 0u) << "record kind " << c.recordKind << " sub-kind " << c.subKind
                                                     << " kind " << c.objectKind;
        EXPECT_EQ(g_placedObjectRegistry->GetHandleCount(layoutId), c.taken ? 1 : 0);
        ++layoutId;
    }
}

TEST_F(ScriptNodeQueriesTest, EntryHandlersRunByKindUntilOneStops)
{
    class Handler final : public NodeEntryHandler {
    public:
        explicit Handler(int32_t stopAt) : m_stopAt(stopAt) {}
        int32_t Handle(void*, const NodeHandlerEntry& entry, uint64_t*) override
        {
            seen.push_back(entry.value);
            return entry.value == m_stopAt ? 1 : 0;
        }
        std::vector<int32_t> seen;

    private:
        int32_t m_stopAt;
    };
    ScriptNode root, child;
    child.AttachTo(root);
    root.handlerEntries = {{{}, 1, 0}, {{}, 2, 1}, {{}, 3, 5}};
    child.handlerEntries = {{{}, 4, 1}, {{}, 5, 0}};
    Handler zero(-1), one(4);
    NodeEntryHandler* handlers[] = {&zero, &one};
    uint64_t counter = 0;
    EXPECT_FALSE(RunEntryHandlers(root, handlers, 2, nullptr, &counter));
    EXPECT_EQ(zero.seen, (std::vector<int32_t>{1}));
    EXPECT_EQ(one.seen, (std::vector<int32_t>{2, 4})) << "kind 5 has no handler; the walk stops at 4";
    EXPECT_EQ(counter, 3u);
}

TEST_F(ScriptNodeQueriesTest, OnlyAcceptingSetsAreAskedToAccept)
{
    ScriptNode root, child;
    child.AttachTo(root);
    GiveSet(root, {1}, kValidActive)->accepted = 7;
    GiveSet(child, {2}, kValidActive | NodeElementSet::kAccepting)->accepted = 8;
    EXPECT_FALSE(AnyActionAccepts(root, 7)) << "the root's set is not accepting";
    EXPECT_TRUE(AnyActionAccepts(root, 8));
}

TEST_F(ScriptNodeQueriesTest, FlagStateUsesAStepsOwnOverride)
{
    ScriptNode root, plain, overridden, inner;
    plain.AttachTo(root);
    overridden.AttachTo(root);
    inner.AttachTo(overridden);
    plain.key.kind = 3;
    overridden.key.kind = 3;
    overridden.stepFlag = 0;
    ProbeAction* plainAction = GiveSet(plain, {1}, kValidActive);
    ProbeAction* innerAction = GiveSet(inner, {2}, kValidActive);
    EXPECT_TRUE(PropagateFlagState(root, true));
    EXPECT_EQ(plainAction->commands, (std::vector<int32_t>{10}));
    EXPECT_EQ(innerAction->commands, (std::vector<int32_t>{11})) << "the step's own byte replaces a set flag";
    innerAction->commands.clear();
    PropagateFlagState(root, false);
    EXPECT_EQ(innerAction->commands, (std::vector<int32_t>{11}));
}

TEST_F(ScriptNodeQueriesTest, InstanceCountsAndAllFinished)
{
    ScriptNode root, child;
    child.AttachTo(root);
    GiveSet(root, {1, 2}, kValidActive);
    ProbeAction* action = GiveSet(child, {3}, kValidActive);
    ScriptInstanceTable instances;
    const auto ref = [](int32_t id) { return EntityReference{id, EntityReference::kKindLayoutId, 0}; };
    instances.SetInstance(ref(1), true, ScriptInstanceTable::kFinishedFlags);
    instances.SetInstance(ref(2), true, 0);
    InstanceCounts counts = CountInstances(root, instances);
    EXPECT_EQ(counts.withFlags, 1u);
    EXPECT_EQ(counts.unfinished, 1u) << "target 3 has no instance and is not counted";
    EXPECT_FALSE(counts.anyActionFinished);
    action->finished = true;
    EXPECT_TRUE(CountInstances(root, instances).anyActionFinished);

    EXPECT_FALSE(AllReferencesFinished(root, instances));
    instances.SetInstance(ref(2), true, ScriptInstanceTable::kFinishedFlags);
    instances.SetInstance(ref(3), true, ScriptInstanceTable::kFinishedFlags);
    EXPECT_TRUE(AllReferencesFinished(root, instances));
    child.elements->flags &= ~NodeElementSet::kTargetsValid;
    instances.RemoveInstance(ref(3));
    EXPECT_TRUE(AllReferencesFinished(root, instances)) << "targets of a set not valid are not checked";

    std::vector<EntityReference> keys;
    RegisterReferences(root, &keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].id, 2);
    EXPECT_EQ(keys[1].kind, EntityReference::kKindLayoutId);
}

TEST_F(ScriptNodeQueriesTest, FirstLayoutKeepsItsLoadRequestOnly)
{
    ScriptNode root, child;
    child.AttachTo(root);
    Place(2003, 31, 0);
    root.layoutReferences = {{30, 1, 0}};
    child.layoutReferences = {{31, 1, 0}, {32, 1, 0}};
    EXPECT_EQ(AcquireFirstLayout(root), 31u);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(30), 0) << "an id without a handle withdraws its request";
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(31), 1);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(32), 0) << "the walk stopped at the first handle";
    ScriptNode none;
    none.layoutReferences = {{40, 1, 0}};
    EXPECT_EQ(AcquireFirstLayout(none), 0u);
}

TEST_F(ScriptNodeQueriesTest, TimedListsAndClearing)
{
    ScriptNode root, child;
    child.AttachTo(root);
    root.timedLists[2] = {{1, 1, 0}};
    child.timedLists[2] = {{2, 1, 0}};
    child.timedLists[0] = {{3, 1, 0}};
    std::vector<int32_t> seen;
    VisitTimedLists(root, 2, [&](const EntityReference& reference, uint32_t list) {
        EXPECT_EQ(list, 2u);
        seen.push_back(reference.id);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    VisitTimedLists(root, 4, [&](const EntityReference&, uint32_t) { FAIL() << "no fifth list"; });

    GiveSet(root, {1}, kValidActive);
    GiveSet(child, {2}, kValidActive);
    ClearActionLists(root);
    EXPECT_TRUE(child.elements->actions.empty());
    EXPECT_TRUE(child.elements->targets.empty());
    EXPECT_EQ(root.elements->flags, 0u);
}

TEST_F(ScriptNodeQueriesTest, ReferencePositionsComeFromStoredPartsAndTheFilter)
{
    ScriptNode root;
    const PlacedObjectPart* part = Place(2003, 51, 0, 4.0f, 5.0f);
    ASSERT_NE(part, nullptr);
    SceneNode sector;
    PlacedObjectPart placed = *part;
    placed.position.sector = &sector;
    g_placedObjectRegistry->SetMainPart(51, placed);
    Place(2003, 52, 0);  // no sector: skipped
    Place(2003, 53, 0, 1.0f, 1.0f);
    PlacedObjectPart third = *g_placedObjectRegistry->FindPartChecked(53);
    third.position.sector = &sector;
    g_placedObjectRegistry->SetMainPart(53, third);
    GiveSet(root, {51, 52, 53}, kValidActive);
    std::vector<WorldPosition> positions;
    CollectReferencePositions(root, [](const EntityReference& reference) { return reference.id != 53; }, &positions);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].local.x, 4.0f);
}

TEST_F(ScriptNodeQueriesTest, KeyedEntriesAreSentByKindAndFlagByte)
{
    ScriptNode root;
    ScriptNode child;
    child.AttachTo(root);
    const EntityReference first{5, EntityReference::kKindPartyCharacter, 0};
    root.AddKeyedEntry({EntityReference{31, EntityReference::kKindLayoutId, 0}, first, 1, 0});
    child.AddKeyedEntry({EntityReference{32, EntityReference::kKindLayoutId, 0}, first, 0, 1});
    child.AddKeyedEntry({EntityReference{33, EntityReference::kKindPartyCharacter, 0}, first, 1, 1});
    SendKeyedEntries(root, EntityReference::kKindLayoutId, 0);
    ASSERT_EQ(recorder.Count(kKeyedEntryMessage), 1u);
    EXPECT_EQ(recorder.messages[0].GetReference().id, 31);
    EXPECT_EQ(recorder.messages[0].GetValue(0), 5) << "the first reference's id";
    EXPECT_EQ(recorder.messages[0].GetValue(1), EntityReference::kKindPartyCharacter);
    SendKeyedEntries(root, EntityReference::kKindLayoutId, 1);
    ASSERT_EQ(recorder.Count(kKeyedEntryMessage), 2u);
    EXPECT_EQ(recorder.messages[1].GetReference().id, 32);
}

}  // namespace
