#include "entity/scene/QuestObjectSettings.h"

#include <gtest/gtest.h>

#include "entity/scene/ScriptNode.h"
#include "entity/scene/tests/ScriptNodeFixture.h"

namespace {

using namespace script_node_test;

// Word 9 of a row carries bytes 36 to 39: no-keep (37), send flags (38), second flag (39).
uint32_t RowBytes(uint8_t noKeep, uint8_t sendFlags, uint8_t secondFlag)
{
    return uint32_t(noKeep) << 8 | uint32_t(sendFlags) << 16 | uint32_t(secondFlag) << 24;
}

std::vector<uint8_t> SettingRow(uint32_t layoutId, uint32_t slotValue, uint32_t quest, uint32_t step,
                                uint32_t bytes = 0)
{
    return TableWriter::Record({0, layoutId, slotValue, 0, 0, 0, 9, quest, step, bytes});
}

class QuestObjectSettingsTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        extraTables = {473, 379};
        ScriptNodeFixture::SetUp();
        Place(2004, 500, 105);
        Place(2004, 501, 105);
    }
    void FillSettings(const std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>>>& rows)
    {
        TableWriter settings(2);
        for (const auto& [key, record] : rows) {
            settings.AddRow({key.first, key.second}, record);
        }
        Fill(473, settings);
        TableWriter slots(2);
        for (uint32_t value : {1u, 2u, 3u, 4u}) {
            slots.AddRow({9, value}, TableWriter::Record({0, 0, 0, 6}));  // every value of model 9 is slot 6
        }
        Fill(379, slots);
    }
    // The slot values sent for the object, in order.
    std::vector<int32_t> SlotValuesFor(int32_t layoutId) const
    {
        std::vector<int32_t> values;
        for (const NodeScriptMessage& message : recorder.messages) {
            if (message.GetType() == QuestObjectSettings::kSlotValueMessage && message.GetReference().id == layoutId) {
                values.push_back(message.GetValue(1));
            }
        }
        return values;
    }
    ScriptNode root;
    QuestObjectSettings settings;
};

TEST_F(QuestObjectSettingsTest, TheGreaterStepOfOneQuestWinsAndEqualStepsKeepTheFirst)
{
    FillSettings({
        {{1, 0}, SettingRow(500, 1, 77, 2)},
        {{1, 1}, SettingRow(500, 2, 77, 3)},   // same quest, greater step: wins
        {{1, 2}, SettingRow(500, 3, 88, 1)},   // another quest for the same object and slot: ignored
        {{1, 3}, SettingRow(501, 1, 77, 2)},
        {{1, 4}, SettingRow(501, 4, 77, 2)},   // equal step: the first stays
    });
    g_questManager->SetQuestProgress(77, false, 5);
    g_questManager->SetQuestProgress(88, true, 0);
    settings.owner = &root;
    settings.Build();
    ASSERT_NE(settings.flags & QuestObjectSettings::kBuilt, 0u);
    settings.ApplyByProgress();
    EXPECT_EQ(SlotValuesFor(500), (std::vector<int32_t>{2}));
    EXPECT_EQ(SlotValuesFor(501), (std::vector<int32_t>{1}));
    EXPECT_EQ(recorder.values.front(), 1u) << "settings by progress are sent with value 1";
}

TEST_F(QuestObjectSettingsTest, RowsOfQuestsNotReachedAndQuestZeroAreSkipped)
{
    FillSettings({
        {{1, 0}, SettingRow(500, 1, 0, 0)},
        {{1, 1}, SettingRow(501, 2, 77, 6)},
    });
    g_questManager->SetQuestProgress(77, false, 5);
    settings.owner = &root;
    settings.Build();
    settings.ApplyByProgress();
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(QuestObjectSettingsTest, AGroupWhoseFirstObjectIsNotPlacedIsLeftOut)
{
    FillSettings({
        {{1, 0}, SettingRow(999, 1, 77, 0)},
        {{2, 0}, SettingRow(500, 1, 77, 0, RowBytes(0, 1, 1))},
    });
    settings.owner = &root;
    settings.Build();
    ASSERT_NE(root.settingGroups, nullptr);
    EXPECT_EQ(root.settingGroups->count, 1u);
    EXPECT_FALSE(settings.ApplyGroup(1));
    EXPECT_FALSE(settings.ApplyGroup(0));
    EXPECT_TRUE(settings.ApplyGroup(2));
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].GetType(), QuestObjectSettings::kObjectFlagsMessage);
    EXPECT_EQ(recorder.messages[1].GetValue(0), 0x22) << "bit 1 carries the second flag";
}

TEST_F(QuestObjectSettingsTest, SetActiveSwitchesInstancesOnlyOnAChange)
{
    FillSettings({{{1, 0}, SettingRow(500, 1, 77, 0, RowBytes(0, 1, 1))}});
    settings.owner = &root;
    settings.value = 3;
    settings.Build();
    settings.SetActive(true);
    ObjectInstance* instance = g_scriptSystem->GetObjectInstances().Find(500);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->held);
    EXPECT_TRUE(instance->operations[3]);
    EXPECT_TRUE(instance->operations[4]);
    ASSERT_EQ(recorder.Count(QuestObjectSettings::kObjectFlagsMessage), 1u);
    EXPECT_EQ(recorder.messages[0].GetValue(0), 0x20) << "byte 39 set: bit 1 clear";
    settings.SetActive(true);
    EXPECT_EQ(recorder.messages.size(), 1u) << "the current state does nothing";
    settings.SetActive(false);
    EXPECT_FALSE(instance->held);
    EXPECT_FALSE(instance->operations[3]);
}

}  // namespace
