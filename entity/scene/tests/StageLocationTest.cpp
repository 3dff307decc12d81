#include "entity/scene/StageLocationMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace script_node_test;

class LocationRecorder final : public ScriptMessageHandler {
public:
    bool OnScriptMessage(const ScriptMessage& message, uint32_t value) override
    {
        if (const auto* location = dynamic_cast<const LocationScriptMessage*>(&message)) {
            sent.push_back({int32_t(location->location[0]), int32_t(location->location[1]), location->value,
                            int32_t(value)});
        }
        return false;
    }
    std::vector<std::vector<int32_t>> sent;
};

class StageLocationTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        extraTables = {277};
        ScriptNodeFixture::SetUp();
        TableWriter maps(2);
        maps.AddRow({9, 0}, TableWriter::Record({0, 0, 0, 1234}));
        maps.AddRow({9, 1}, TableWriter::Record({0, 0, 0, 0}));
        Fill(277, maps);
        g_scriptSystem->AddMessageHandler(&locations);
    }
    void Stage(int32_t kind, uint32_t map, uint32_t sub)
    {
        g_scriptSystem->stageScript.present = true;
        g_scriptSystem->stageScript.kind = kind;
        g_scriptSystem->stageScript.location[0] = map;
        g_scriptSystem->stageScript.location[1] = sub;
    }
    LocationRecorder locations;
    StageLocationMessage message;
};

TEST_F(StageLocationTest, SentOncePerStageWithTheMapRowsValue)
{
    message.OnStageStart();
    EXPECT_TRUE(locations.sent.empty()) << "no stage script";
    Stage(1, 9, 0);
    message.OnStageStart();
    message.OnStageStart();
    EXPECT_EQ(locations.sent, (std::vector<std::vector<int32_t>>{{9, 0, 1234, 1}}));
    message.Reset();
    message.OnStageStart();
    EXPECT_EQ(locations.sent.size(), 2u) << "a reset allows a new message";
}

TEST_F(StageLocationTest, QuestStagesTakeTheQuestLocationValue)
{
    struct Case {
        int32_t kind;
        uint32_t sub;
        int32_t questValue;
        int32_t expected;  // 0: nothing sent
    };
    const Case cases[] = {
        {2, 0, 55, 55},   // quest stage with a quest value
        {2, 0, 0, 1234},  // quest value 0: the map row
        {1, 0, 55, 1234}, // not a quest stage
        {1, 1, 0, 0},     // the map row gives 0
        {1, 7, 0, 0},     // no map row
    };
    for (const Case& c : cases) {
        locations.sent.clear();
        message.Reset();
        Stage(c.kind, 9, c.sub);
        g_questManager->locationValue = c.questValue;
        message.OnStageStart();
        if (c.expected == 0) {
            EXPECT_TRUE(locations.sent.empty()) << "kind " << c.kind << " sub " << c.sub;
            EXPECT_FALSE(message.HasSent());
        } else {
            ASSERT_EQ(locations.sent.size(), 1u) << "kind " << c.kind << " sub " << c.sub;
            EXPECT_EQ(locations.sent[0][2], c.expected);
        }
    }
}

TEST_F(StageLocationTest, QuestUpdatesReachOnlyQuestStages)
{
    Stage(1, 9, 0);
    message.OnQuestUpdate();
    EXPECT_TRUE(locations.sent.empty());
    Stage(2, 9, 0);
    g_questManager->locationValue = 0;
    message.OnQuestUpdate();
    EXPECT_EQ(locations.sent, (std::vector<std::vector<int32_t>>{{9, 0, 0, 1}}));
}

}  // namespace
