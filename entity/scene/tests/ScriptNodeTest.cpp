#include <gtest/gtest.h>

#include "entity/scene/NodeBuildQuery.h"
#include "entity/scene/NodeElementSet.h"
#include "entity/scene/NodePartLists.h"
#include "entity/scene/PlacedObjectCollector.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeLevels.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "entity/scene/tests/ScriptNodeFixture.h"

namespace {

using namespace script_node_test;

class ScriptNodeTest : public ScriptNodeFixture {
protected:
    // A node whose element set targets the layout ids (one value condition, one respawn action).
    void GiveTargets(ScriptNode& node, std::initializer_list<uint32_t> ids)
    {
        NodeElementSetDesc desc;
        desc.ids = ids;
        desc.conditions.resize(1);
        desc.actions.resize(1);
        desc.actions[0].kind = 1;
        NodeTargetDesc target;
        target.set = &desc;
        ASSERT_TRUE(BuildTargetSet(node, node, target, 0));
    }
};

TEST_F(ScriptNodeTest, AttachingTakesTheParentsIdsAndCount)
{
    ScriptNode root;
    root.key = {1, {7, 8, 0, 0}};
    ScriptNode phase;
    phase.key.kind = 2;
    phase.key.ids[2] = 5;
    ScriptNode second;
    ASSERT_TRUE(phase.AttachTo(root));
    ASSERT_TRUE(second.AttachTo(root));
    EXPECT_EQ(phase.indexInParent, 0u);
    EXPECT_EQ(second.indexInParent, 1u);
    EXPECT_EQ(phase.key.ids[0], 7);
    EXPECT_EQ(phase.key.ids[1], 8);
    EXPECT_EQ(phase.key.ids[2], 5) << "a root parent gives two ids only";
}

TEST_F(ScriptNodeTest, WalksVisitDepthFirstAndStopWhenAsked)
{
    ScriptNode root, a, a1, b;
    a.AttachTo(root);
    a1.AttachTo(a);
    b.AttachTo(root);
    root.nodeId = 1, a.nodeId = 2, a1.nodeId = 3, b.nodeId = 4;
    std::vector<int32_t> order;
    EXPECT_TRUE(WalkSubtree(root, [&](ScriptNode& node) {
        order.push_back(node.nodeId);
        return true;
    }));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4}));
    order.clear();
    EXPECT_FALSE(WalkSubtree(root, [&](ScriptNode& node) {
        order.push_back(node.nodeId);
        return node.nodeId != 3;
    }));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ScriptNodeTest, FindByKeyCountsOccurrencesOfStepNodes)
{
    ScriptNode root, first, second;
    first.AttachTo(root);
    second.AttachTo(root);
    first.key = {3, {1, 2, 3, 10}};
    second.key = {3, {1, 2, 3, 11}};
    EXPECT_EQ(FindNodeByKey(root, {3, {1, 2, 3, 11}}, -1), &second);
    EXPECT_EQ(FindNodeByKey(root, {3, {1, 2, 3, 0}}, 1), &second);
    EXPECT_EQ(FindNodeByKey(root, {3, {1, 2, 3, 0}}, 2), nullptr);
}

TEST_F(ScriptNodeTest, HoldingAndReleasingPlacedObjectsIsCountedOnce)
{
    ScriptNode root;
    root.placedObjects.push_back({40, 0, 0});
    HoldPlacedObjects(root);
    HoldPlacedObjects(root);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(40), 1);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(40), 1);
    ReleasePlacedObjects(root);
    ReleasePlacedObjects(root);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(40), 0);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(40), 0);
}

TEST_F(ScriptNodeTest, DifficultySpawnIndex)
{
    EXPECT_EQ(DifficultySpawnIndex(false, 4), 0u);
    EXPECT_EQ(DifficultySpawnIndex(false, 3), 2u);
    EXPECT_EQ(DifficultySpawnIndex(false, 2), 1u);
    EXPECT_EQ(DifficultySpawnIndex(true, 4), 0u);
    EXPECT_EQ(DifficultySpawnIndex(true, 2), 1u);
}

TEST_F(ScriptNodeTest, CollectorAndPartListsRefuseWhatTheyCannotTake)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t subKind;
        uint32_t categoryMask;
        bool collected;
        int32_t list;  // the node list it lands in, -1 none
    };
    const Case cases[] = {
        {"sub-kind 179", 2004, 179, 0x77F, true, 13},
        {"second sub-kind 179 part", 2017, 179, 0x77F, true, -1},
        {"sub-kind 202", 2004, 202, 0x77F, true, 12},
        {"sub-kind 148 passes but is filed nowhere", 2004, 148, 0x77F, true, -1},
        {"sub-kind outside the table", 2004, 999, 0x77F, false, -1},
        {"category 7 without bit 7", 2003, 4, 0x77F, false, -1},
        {"category 7 with bit 7", 2003, 5, 0x7FF, true, -1},
        {"category 6", 2003, 19, 0x77F, true, NodePartLists::ListOfCategory(6)},
        {"no category", 9999, 0, 0x7FF, false, -1},
    };
    ScriptNode node;
    NodeBuildQuery query;
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const uint32_t layoutId = 100 + i;
        Place(c.kind, layoutId, c.subKind);
        g_placedObjectRegistry->SetGroup(layoutId, {layoutId});
        NodeBuildQuery one;
        NodeBuildQueryDesc desc;
        desc.groupIds = {layoutId};
        desc.filter.categoryMask = c.categoryMask;
        desc.filter.subKindMask = 0x1FFFF;
        one.Configure(desc);
        EXPECT_EQ(one.GetCollector().GetEntries().size(), c.collected ? 1u : 0u);
        const size_t before179 = node.partLists.Get(13).size();
        NodeBuildDesc build;
        build.node = &node;
        build.groupIds = {layoutId};
        EXPECT_EQ(one.BuildNode(build), 0u) << "a full list does not stop the build";
        if (c.list >= 0) {
            ASSERT_FALSE(node.partLists.Get(c.list).empty());
            EXPECT_EQ(node.partLists.Get(c.list).back().layoutId, layoutId);
        }
        if (std::string(c.name) == "second sub-kind 179 part") {
            EXPECT_EQ(node.partLists.Get(13).size(), before179);
            EXPECT_EQ(one.GetRefusedCount(), 1u);
            EXPECT_EQ(node.partLists.Get(12).size(), 0u) << "the sub-kind 202 list is untouched";
        }
    }
}

TEST_F(ScriptNodeTest, SpawnPartsPassTheDifficultyTestOfTheirIndex)
{
    Place(5000, 60, 0);
    PlacedObjectPart spawn = *g_placedObjectRegistry->FindPartChecked(60);
    spawn.isCharacterSpawn = true;
    spawn.spawnTests[1] = true;
    PlacedObjectCollector collector;
    PlacedObjectFilter filter;
    filter.spawnTestIndex = 0;
    collector.SetFilter(filter);
    collector.Add(1, &spawn);
    collector.Add(1, nullptr);
    EXPECT_TRUE(collector.GetEntries().empty());
    filter.spawnTestIndex = 1;
    collector.SetFilter(filter);
    collector.Add(1, &spawn);
    EXPECT_EQ(collector.GetEntries().size(), 1u);
    filter.spawnTestEnabled = false;
    collector.SetFilter(filter);
    collector.Add(1, nullptr);
    EXPECT_EQ(collector.GetEntries().size(), 2u);
}

TEST_F(ScriptNodeTest, NodeLevelsFallingFromThreeToTwoOnlyGiveCodeEight)
{
    Place(2004, 70, 105);
    ScriptNode root;
    root.placedObjects.push_back({70, 3, 0});
    GiveTargets(root, {70});
    NodeLevelControl control;
    control.owner = &root;
    control.holdObjects = true;
    control.SetLevel(3);
    EXPECT_EQ(root.elements->commandLog, (std::vector<int32_t>{12, 8, 1, 2}));
    EXPECT_EQ(control.takenHandles.size(), 1u);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(70), 1);
    root.elements->commandLog.clear();

    control.SetLevel(2);
    EXPECT_EQ(root.elements->commandLog, (std::vector<int32_t>{8}));
    EXPECT_EQ(control.takenHandles.size(), 1u) << "nothing is let go";
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(70), 1);

    control.SetLevel(0);
    EXPECT_EQ(root.elements->commandLog, (std::vector<int32_t>{8, 9, 5}));
    EXPECT_TRUE(control.takenHandles.empty());
    EXPECT_EQ(g_placedObjectRegistry->GetHandleCount(70), 0);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(70), 0);
}

TEST_F(ScriptNodeTest, ReferenceLevelsFallingFromThreeToTwoSendOnlyTheDeactivation)
{
    ScriptNode root;
    EntityReference reference;
    reference.id = 80;
    reference.kind = EntityReference::kKindLayoutId;
    root.layoutReferences.push_back(reference);
    Place(2004, 81, 105);
    GiveTargets(root, {81});
    root.objectRequests = std::make_unique<SceneControllerRequestList>();
    ReferenceLevelControl control;
    control.owner = &root;
    control.SetLevel(3, true);
    EXPECT_EQ(recorder.Count(ReferenceLevelControl::kMessageNear), 1u);
    EXPECT_EQ(recorder.Count(ReferenceLevelControl::kMessageActivate), 1u);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(80), 1);
    recorder.messages.clear();

    control.SetLevel(2, true);
    EXPECT_EQ(recorder.Count(ReferenceLevelControl::kMessageDeactivate), 1u);
    EXPECT_EQ(recorder.Count(ReferenceLevelControl::kMessageFar), 0u);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(80), 1) << "the layout ids stay held";

    control.SetLevel(0, true);
    EXPECT_EQ(recorder.Count(ReferenceLevelControl::kMessageFar), 1u);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(80), 0);
}

TEST_F(ScriptNodeTest, BoundsWithoutReferencesAreTheScriptsOwnPoint)
{
    ScriptNode root;
    WorldPosition own;
    own.local = Vector3{3.0f, 0.0f, -2.0f};
    WorldPosition centre;
    float radius = -1.0f;
    ComputeScriptBounds(root, own, &centre, &radius);
    EXPECT_FLOAT_EQ(centre.local.x, 3.0f);
    EXPECT_FLOAT_EQ(centre.local.z, -2.0f);
    EXPECT_FLOAT_EQ(radius, 0.0f);

    Place(2004, 90, 105, 7.0f, -2.0f);
    GiveTargets(root, {90});
    ComputeScriptBounds(root, own, &centre, &radius);
    EXPECT_FLOAT_EQ(centre.local.x, 5.0f);
    EXPECT_FLOAT_EQ(radius, 3.0f) << "the part's distance plus its factor of 1";
}

TEST_F(ScriptNodeTest, MergeBoundsSpansBothCircles)
{
    WorldPosition a, b, centre;
    b.local = Vector3{10.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    MergeBounds(a, 2.0f, b, 3.0f, &centre, &radius);
    EXPECT_FLOAT_EQ(centre.local.x, 5.5f);
    EXPECT_FLOAT_EQ(radius, 7.5f);
    MergeBounds(a, 2.0f, a, 1.0f, &centre, &radius);
    EXPECT_FLOAT_EQ(radius, 2.0f) << "coincident centres keep the larger circle";
}

TEST_F(ScriptNodeTest, ConditionRecordsAndRootReferencesHaveTheirLimits)
{
    ScriptNode root;
    NodeBuildQuery query;
    std::vector<ConditionSettingsEntry> entries(9);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        entries[i].kind = 2;
        entries[i].id = i + 1;
    }
    BuildConditionRecords(root, query, entries);
    EXPECT_EQ(root.conditionRecords.size(), 8u) << "a ninth record is not taken";
    EXPECT_EQ(root.conditionRecords[0]->requests->pendingWord, 2u);

    for (uint32_t i = 0; i < 17; ++i) {
        Place(5000, 200 + i, 0);
        PlacedObjectPart part = *g_placedObjectRegistry->FindPartChecked(200 + i);
        part.isObjectSpawn = true;
        g_placedObjectRegistry->SetMainPart(200 + i, part);
    }
    std::vector<uint32_t> members;
    for (uint32_t i = 0; i < 17; ++i) {
        members.push_back(200 + i);
    }
    g_placedObjectRegistry->SetGroup(9, members);
    RefreshObjectRequests(root, 9);
    EXPECT_EQ(root.entityReferences.size(), 16u) << "a seventeenth reference is not taken";
    EXPECT_NE(root.objectRequests, nullptr);
}

TEST_F(ScriptNodeTest, CommandsReachActiveSetsAndNearFarCodesReachEverySet)
{
    ScriptNode root;
    Place(2004, 95, 105);
    GiveTargets(root, {95});
    root.elements->flags &= ~NodeElementSet::kActive;
    SetPayloadState(root, 1);
    SetPayloadState(root, 8);
    EXPECT_EQ(root.elements->commandLog, (std::vector<int32_t>{8}));
}

}  // namespace
