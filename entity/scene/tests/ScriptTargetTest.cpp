#include "entity/scene/ScriptTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/scene/NodeElementSet.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/tests/ScriptNodeFixture.h"
#include "story/SceneScript.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace script_node_test;

constexpr int32_t kScriptKind = 4;
constexpr int32_t kScriptId = 77;

class Gatherer final : public TargetVisitor {
public:
    void VisitReference(const EntityReference& reference) override { references.push_back(reference); }
    void VisitScript(SceneScript& script) override { scripts.push_back(&script); }
    void VisitTimedEntry(const EntityReference& reference, uint32_t list) override
    {
        timed.push_back(reference.id * 10 + int32_t(list));
    }
    void VisitPart(const PlacedObjectPart& part) override { parts.push_back(&part); }
    std::vector<EntityReference> references;
    std::vector<SceneScript*> scripts;
    std::vector<int32_t> timed;
    std::vector<const PlacedObjectPart*> parts;
};

// Table 884 row: second target kind/id, first target kind/id, two option bytes.
std::vector<uint8_t> GroupRow(uint32_t secondKind, uint32_t secondId, uint32_t firstKind, uint32_t firstId, uint8_t a,
                              uint8_t b)
{
    return TableWriter::Record({0, 0, secondKind, secondId, firstKind, firstId, uint32_t(a) | uint32_t(b) << 8});
}

class ScriptTargetTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        extraTables = {735, 884};
        ScriptNodeFixture::SetUp();
        // Table 735: [1] the row's script kind (16 bits), [2] script id, [3] phase, [4] occurrence.
        TableWriter targets(1);
        targets.AddRow({1}, TableWriter::Record({0, 0, 0, uint32_t(-1), uint32_t(-1)}));
        targets.AddRow({2}, TableWriter::Record({0, uint32_t(kScriptKind), uint32_t(kScriptId), 1, uint32_t(-1)}));
        targets.AddRow({3}, TableWriter::Record({0, uint32_t(kScriptKind), uint32_t(kScriptId), 1, 1}));
        Fill(735, targets);
        TableWriter groups(2);
        groups.AddRow({50, 0}, GroupRow(55, 20, 55, 10, 1, 2));  // first held: taken
        groups.AddRow({50, 1}, GroupRow(55, 21, 55, 12, 3, 4));  // first not held
        groups.AddRow({50, 2}, GroupRow(55, 11, 23, 3, 5, 6));   // party first, second held: taken
        groups.AddRow({50, 3}, GroupRow(55, 30, 23, 3, 7, 8));   // party first, second not held
        groups.AddRow({50, 4}, GroupRow(55, 22, 0, 0, 9, 9));    // no first target
        Fill(884, groups);

        root.key = {1, {kScriptKind, kScriptId, 0, 0}};
        phase.key.kind = 2;
        phase.AttachTo(root);
        phase.key.ids[2] = 1;
        for (ScriptNode* step : {&stepA, &stepB}) {
            step->key.kind = 3;
            step->AttachTo(phase);
        }
        stepA.key.ids[3] = 100;
        stepB.key.ids[3] = 101;
        GiveTargets(root, {10, 11});
        GiveTargets(stepB, {40});
        script.rootNode = &root;
        g_scriptSystem->RegisterScript(kScriptKind, kScriptId, &script);
    }
    void TearDown() override
    {
        g_scriptSystem->UnregisterScript(kScriptKind, kScriptId);
        ScriptNodeFixture::TearDown();
    }
    static void GiveTargets(ScriptNode& node, std::initializer_list<int32_t> ids)
    {
        node.elements = std::make_unique<NodeElementSet>();
        for (int32_t id : ids) {
            NodeTarget target;
            target.reference = EntityReference{id, EntityReference::kKindLayoutId, 0};
            node.elements->targets.push_back(target);
        }
        node.elements->flags = NodeElementSet::kTargetsValid | NodeElementSet::kActive;
    }
    TargetKey NodeKey(int32_t id) const
    {
        TargetKey key;
        key.kind = TargetKey::kKindScriptNode;
        key.scriptIds[0] = kScriptKind;
        key.scriptIds[1] = kScriptId;
        key.id = id;
        return key;
    }

    ScriptNode root, phase, stepA, stepB;
    SceneScript script;
};

TEST_F(ScriptTargetTest, KindTwentyFiveKeysResolveThroughTheirRow)
{
    const ScriptTargetDesc none = ResolveScriptTarget(NodeKey(0));
    EXPECT_FALSE(none.resolved) << "id 0 resolves nothing";
    const ScriptTargetDesc missing = ResolveScriptTarget(NodeKey(9));
    EXPECT_TRUE(missing.resolved);
    EXPECT_FALSE(missing.rowFound);
    EXPECT_EQ(FindTargetNode(missing), nullptr);

    TargetKey otherScript = NodeKey(1);
    otherScript.scriptIds[1] = 5;
    EXPECT_EQ(ResolveScriptTarget(otherScript).script, nullptr) << "the key's own script ids, no such script";

    const ScriptTargetDesc rootDesc = ResolveScriptTarget(NodeKey(1));
    EXPECT_EQ(rootDesc.keyKind, 1);
    EXPECT_EQ(rootDesc.script, &script);
    EXPECT_EQ(FindTargetNode(rootDesc), &root);

    TargetKey elsewhere = NodeKey(2);
    elsewhere.scriptIds[1] = 5;  // the row's script replaces the key's
    const ScriptTargetDesc phaseDesc = ResolveScriptTarget(elsewhere);
    EXPECT_EQ(phaseDesc.keyKind, 2);
    EXPECT_EQ(phaseDesc.scriptId, kScriptId);
    EXPECT_EQ(phaseDesc.phaseIndex, 1);
    EXPECT_EQ(FindTargetNode(phaseDesc), &phase);

    const ScriptTargetDesc stepDesc = ResolveScriptTarget(NodeKey(3));
    EXPECT_EQ(stepDesc.occurrence, 1);
    EXPECT_EQ(FindTargetNode(stepDesc), &stepB);
}

TEST_F(ScriptTargetTest, VisitsGiveTheReferencesAKeyNames)
{
    Gatherer nodeTargets;
    VisitTarget(NodeKey(2), nodeTargets);
    ASSERT_EQ(nodeTargets.references.size(), 1u) << "the phase's subtree holds one target";
    EXPECT_EQ(nodeTargets.references[0].id, 40);

    struct Case {
        int32_t kind;
        int32_t id;
        int32_t expectedKind;
    };
    for (const Case& c : {Case{55, 5, EntityReference::kKindLayoutId}, Case{23, 6, EntityReference::kKindPartyCharacter},
                          Case{0, 7, EntityReference::kKindPlacedObject}}) {
        TargetKey key;
        key.kind = c.kind;
        key.id = c.id;
        Gatherer direct;
        VisitTarget(key, direct);
        ASSERT_EQ(direct.references.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(direct.references[0].id, c.id);
        EXPECT_EQ(direct.references[0].kind, c.expectedKind);
    }
    TargetKey nobody;
    Gatherer empty;
    VisitTarget(nobody, empty);
    EXPECT_TRUE(empty.references.empty()) << "kind 0, id 0 and no use-player byte visits nothing";

    TargetKey scripts;
    scripts.kind = TargetKey::kKindScripts;
    scripts.id = kScriptId;
    Gatherer live;
    VisitTarget(scripts, live);
    ASSERT_EQ(live.scripts.size(), 1u);
    EXPECT_EQ(live.scripts[0], &script);
}

TEST_F(ScriptTargetTest, ListVisitsByMode)
{
    stepA.timedLists[3] = {{8, 1, 0}};
    root.layoutReferences = {{9, 1, 0}};
    Gatherer timed;
    VisitTargetLists(NodeKey(1), 2, timed);
    EXPECT_EQ(timed.timed, (std::vector<int32_t>{83}));
    Gatherer layouts;
    VisitTargetLists(NodeKey(1), 1, layouts);
    ASSERT_EQ(layouts.references.size(), 1u);
    EXPECT_EQ(layouts.references[0].id, 9);
    const PlacedObjectPart* part = Place(2003, 61, 0);
    TargetKey direct;
    direct.kind = TargetKey::kKindLayoutId;
    direct.id = 61;
    Gatherer parts;
    VisitTargetLists(direct, 0, parts);
    ASSERT_EQ(parts.parts.size(), 1u);
    EXPECT_EQ(parts.parts[0], part);
}

TEST_F(ScriptTargetTest, TableGroupsFileTheEntriesTheNodeHolds)
{
    const int32_t ids[2] = {kScriptKind, kScriptId};
    EXPECT_EQ(ApplyTableGroups(root, ids, 50), 2u);
    ASSERT_EQ(root.keyedEntries.size(), 2u);
    EXPECT_EQ(root.keyedEntries[0].reference.id, 20);
    EXPECT_EQ(root.keyedEntries[0].first.id, 10);
    EXPECT_EQ(root.keyedEntries[0].a, 1);
    EXPECT_EQ(root.keyedEntries[0].b, 2);
    EXPECT_EQ(root.keyedEntries[1].reference.id, 11);
    EXPECT_EQ(root.keyedEntries[1].first.kind, EntityReference::kKindPartyCharacter);
    EXPECT_EQ(root.keyedEntries[1].a, 5);
    EXPECT_EQ(ApplyTableGroups(root, ids, 51), 0u) << "a group without rows adds nothing";
}

}  // namespace
