#include "entity/scene/SequenceCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/services/CommandSequenceFactory.h"
#include "game/services/CommandSequenceSystem.h"
#include "game/world/WorldObject.h"
#include "gameplay/PartySystem.h"
#include "story/PartyTalkManager.h"
#include "story/SceneScript.h"
#include "story/ScoreManager.h"
#include "story/ScriptSystem.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/MapManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

// Writes down every message offered to the scripts as "type [kind:id] values".
class RecordingScripts final : public ScriptMessageHandler {
public:
    bool OnScriptMessage(const ScriptMessage& message, uint32_t) override
    {
        const auto& sent = static_cast<const SequenceScriptMessage&>(message);
        std::string line = std::to_string(sent.GetType());
        if (sent.HasTarget()) {
            line += " [" + std::to_string(sent.GetTarget().kind) + ":" + std::to_string(sent.GetTarget().id) + "]";
        }
        for (uint32_t i = 0; i < sent.GetValueCount(); ++i) {
            line += " " + std::to_string(sent.GetValue(i));
        }
        lines.push_back(line);
        return true;
    }
    std::vector<std::string> lines;
};

class CountingScript final : public SceneScript {
public:
    void OnCommand(uint32_t command) override { commands.push_back(command); }
    std::vector<uint32_t> commands;
};

std::vector<uint8_t> Step(uint32_t type, std::vector<uint32_t> parameters, uint32_t targetKind = 0, uint32_t target = 0)
{
    std::vector<uint32_t> words = {0, type, 24, static_cast<uint32_t>(parameters.size()), targetKind, target};
    for (uint32_t p : parameters) {
        words.push_back(0);
        words.push_back(p);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

class SequenceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSequenceCommands();
        ASSERT_TRUE(tables.Open({CommandSequenceRunner::kStepTableId, 299}));
        g_commandSequenceSystem = CreateWorldObject<CommandSequenceSystem>();
        ASSERT_TRUE(g_commandSequenceSystem->Initialize());
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        g_scriptSystem->AddMessageHandler(&scripts);
        g_partyTalkManager = CreateWorldObject<PartyTalkManager>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_scoreManager = CreateWorldObject<ScoreManager>();
        g_mapManager = CreateWorldObject<MapManager>();
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_commandSequenceSystem);
        DestroyWorldObject(g_scriptSystem);
        DestroyWorldObject(g_partyTalkManager);
        DestroyWorldObject(g_partySystem);
        DestroyWorldObject(g_scoreManager);
        DestroyWorldObject(g_mapManager);
        DestroyWorldObject(g_placedObjectRegistry);
        CommandSequenceFactory::ResetRegistrations();
    }
    void Run(int32_t sequence, SequenceContext context = {})
    {
        CommandSequenceRunner* runner = g_commandSequenceSystem->CreateRunner();
        ASSERT_NE(runner, nullptr);
        runner->Start(sequence, context);
        runner->Release();
    }
    uint32_t Live() const { return g_commandSequenceSystem->GetLiveRunnerCount(); }

    TestTableSet tables;
    RecordingScripts scripts;
};

TEST_F(SequenceCommandsTest, MessagesNameTheStepTargetAndCarryTheirValuesInOrder)
{
    constexpr uint32_t kCharacter = SequenceStep::kTargetCharacter;
    constexpr uint32_t kLayout = SequenceStep::kTargetLayoutId;
    struct Case {
        uint32_t type;
        std::vector<uint32_t> parameters;
        uint32_t targetKind;
        uint32_t target;
        const char* line;
    };
    const Case cases[] = {
        {7, {5}, kLayout, 70, "11 [1:70] 5 1"},
        {8, {6}, kCharacter, 12, "31 [2:12] 6"},
        {10, {1, 2}, kLayout, 70, "27 [1:70] 1 2"},
        {12, {3}, kLayout, 70, "26 [1:70] 3"},
        {16, {}, kLayout, 70, "4 [1:70] 2080"},
        {18, {4}, kLayout, 70, "29 [1:70] 4"},
        {19, {4, 5}, kLayout, 70, "18 [1:70] 4 5 1"},
        {21, {0x1FF, 0}, kLayout, 70, "7 [1:70] 255 0 0"},
        {21, {3, 9}, kLayout, 70, "7 [1:70] 3 0 1"},
        {23, {8}, kLayout, 70, "28 [1:70] 8 1"},
        {24, {8}, kLayout, 70, "28 [1:70] 8 0"},
        {27, {9}, kLayout, 70, "15 [1:70] 2 9"},
        {28, {9}, kLayout, 70, "30 [1:70] 9"},
        {29, {9}, kLayout, 70, "32 [1:70] 1"},
        {29, {0}, kLayout, 70, "32 [1:70] 0"},
        {30, {9}, 0, 0, "34 4 6 9"},
        {8, {6}, 0, 0, "31 [0:0] 6"},  // no target and no default entity: the empty reference
    };
    TableWriter steps(2);
    uint32_t index = 0;
    for (const Case& c : cases) {
        steps.AddRow({7, index++}, Step(c.type, c.parameters, c.targetKind, c.target));
    }
    ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));
    SequenceContext context;
    context.scriptKind = 4;
    context.scriptId = 6;
    Run(7, context);
    ASSERT_EQ(scripts.lines.size(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < scripts.lines.size(); ++i) {
        EXPECT_EQ(scripts.lines[i], cases[i].line) << "type " << cases[i].type;
    }
    EXPECT_EQ(Live(), 0u) << "messages are instant";
}

TEST_F(SequenceCommandsTest, AGroupMessageGoesToEachMemberOfKind1015)
{
    TableWriter groups(1);
    groups.AddRow({40}, TableWriter::Record({0, 5}));
    ASSERT_TRUE(tables.Fill(299, groups));
    const uint32_t member[] = {0, 1015, 501};
    const uint32_t other[] = {0, 1016, 502};
    const uint32_t unnamed[] = {0, 1015, 0};
    PlacedObjectPart part;
    part.placementRecord = reinterpret_cast<const uint8_t*>(member);
    g_placedObjectRegistry->SetMainPart(501, part);
    part.placementRecord = reinterpret_cast<const uint8_t*>(other);
    g_placedObjectRegistry->SetMainPart(502, part);
    part.placementRecord = reinterpret_cast<const uint8_t*>(unnamed);
    g_placedObjectRegistry->SetMainPart(503, part);
    g_placedObjectRegistry->SetGroup(1, {501, 502, 503, 504});

    TableWriter steps(2);
    steps.AddRow({7, 0}, Step(21, {3, 0}, SequenceStep::kTargetGroup, 40));
    steps.AddRow({8, 0}, Step(21, {3, 0}, SequenceStep::kTargetGroup, 41));  // no row: nothing
    ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));
    SequenceContext filtered;
    filtered.filterA = 1;
    Run(7, filtered);
    Run(8);
    EXPECT_EQ(scripts.lines, (std::vector<std::string>{"7 [1:501] 3 0 1", "7 [0:0] 3 0 1"}));
}

TEST_F(SequenceCommandsTest, APartyTalkWaitsForTheTalkGateAndForTheTalkToEnd)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, Step(4, {33}));
    steps.AddRow({7, 1}, Step(8, {1}));
    ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));
    g_mapManager->SetState(2);  // a map change runs: the gate is closed
    Run(7);
    ASSERT_EQ(Live(), 1u);
    EXPECT_EQ(g_partyTalkManager->GetCurrentTalk(), 0);
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_partyTalkManager->GetCurrentTalk(), 0);
    g_mapManager->SetState(4);
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_partyTalkManager->GetCurrentTalk(), 33) << "started on a later frame";
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_TRUE(scripts.lines.empty());
    g_partyTalkManager->EndCurrentTalk();
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_EQ(scripts.lines.size(), 1u) << "the step after the talk ran";
    EXPECT_EQ(Live(), 0u);

    // A refused talk ends the step at once; a reset during a talk stops listening to it.
    ASSERT_TRUE(g_partyTalkManager->StartTalk(90, 0, nullptr));
    Run(7);
    EXPECT_EQ(scripts.lines.size(), 2u);
    g_partyTalkManager->EndCurrentTalk();
    Run(7);
    EXPECT_EQ(g_partyTalkManager->GetCurrentListener() != nullptr, true);
    g_commandSequenceSystem->OnStageLeft();
    EXPECT_EQ(g_partyTalkManager->GetCurrentListener(), nullptr);
    g_partyTalkManager->EndCurrentTalk();
    EXPECT_EQ(scripts.lines.size(), 2u) << "the stopped sequence ran nothing more";
}

TEST_F(SequenceCommandsTest, APartyChangeWaitsForThePartySystem)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, Step(11, {12}));
    steps.AddRow({7, 1}, Step(17, {3}));
    ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));
    Run(7);
    EXPECT_EQ(g_partySystem->GetRequestedSetting(), 12);
    EXPECT_EQ(Live(), 1u);
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_partySystem->GetLastPlacement(), 0);
    g_partySystem->CompletePartyChange();
    g_commandSequenceSystem->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_partySystem->GetLastPlacement(), 3);
    EXPECT_EQ(Live(), 0u);

    Run(7);
    g_commandSequenceSystem->ResetAll();
    g_partySystem->CompletePartyChange();  // the destroyed command no longer listens
    EXPECT_EQ(g_partySystem->GetLastPlacement(), 3);
}

TEST_F(SequenceCommandsTest, ScriptAndScoreCommands)
{
    CountingScript context, scene;
    g_scriptSystem->RegisterScript(4, 6, &context);
    g_scriptSystem->RegisterScript(2, 15, &scene);
    TableWriter steps(2);
    steps.AddRow({7, 0}, Step(32, {}));
    steps.AddRow({7, 1}, Step(32, {}));
    steps.AddRow({7, 2}, Step(33, {}));
    steps.AddRow({7, 3}, Step(25, {15}));
    steps.AddRow({7, 4}, Step(25, {16}));  // no such script
    steps.AddRow({7, 5}, Step(22, {}));
    steps.AddRow({8, 0}, Step(33, {}));
    steps.AddRow({8, 1}, Step(33, {}));
    steps.AddRow({8, 2}, Step(33, {}));
    ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));

    struct Counts final : ScoreListener {
        void OnScoreStopped() override { log += "stop "; }
        void OnScoreStarted() override { log += "start "; }
        std::string log;
    } score;
    g_scoreManager->AddListener(&score);
    SequenceContext own;
    own.scriptKind = 4;
    own.scriptId = 6;
    Run(7, own);
    EXPECT_EQ(context.holdCounter, 1);
    EXPECT_EQ(scene.commands, (std::vector<uint32_t>{8}));
    EXPECT_EQ(score.log, "") << "a score that does not count is left alone";
    g_scoreManager->StartCounting();
    score.log.clear();
    Run(7, own);
    EXPECT_EQ(score.log, "stop start ");
    Run(8, own);
    EXPECT_EQ(context.holdCounter, 0) << "never below 0";
    g_scoreManager->RemoveListener(&score);
}

}  // namespace
