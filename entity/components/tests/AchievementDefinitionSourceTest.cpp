#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "entity/components/AchievementDefinitionSource.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"

namespace {

using namespace entity_test;

// A data table 691 record: the words of columns 0 to 10, then the name (column 1) and the value
// text (column 7) after them; an empty text gets no offset.
std::vector<uint8_t> DefinitionRecord(const std::string& name, int32_t group, int32_t storeIndex,
                                      const std::string& value, uint32_t flag, int32_t column6 = 0)
{
    uint32_t words[11] = {};
    words[5] = static_cast<uint32_t>(group);
    words[6] = static_cast<uint32_t>(column6);
    words[8] = static_cast<uint32_t>(storeIndex);
    words[10] = flag;
    std::vector<uint8_t> record(sizeof(words));
    auto addText = [&record](const std::string& text) -> uint32_t {
        if (text.empty()) {
            return 0;
        }
        const uint32_t at = static_cast<uint32_t>(record.size());
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
        return at;
    };
    words[1] = addText(name);
    words[7] = addText(value);
    std::memcpy(record.data(), words, sizeof(words));
    return record;
}

class AchievementSourceTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {AchievementDefinitionSource::kTable};
        EntityFixture::SetUp();
        source = CreateWorldObject<AchievementDefinitionSource>();
        g_achievementDefinitionSource = source;
    }
    void TearDown() override
    {
        DestroyWorldObject(source);
        if (AchievementService::Get() != nullptr) {
            AchievementService::Get()->Stop();
            AchievementService::Destroy();
        }
        OnlineServices::Destroy();
        EntityFixture::TearDown();
    }
    void FillDefinitions()
    {
        TableWriter rows(1);
        rows.AddRow({0}, DefinitionRecord("ZERO", 1, 0, "1", 1));
        rows.AddRow({1}, DefinitionRecord("FIRST", 3, 0, "42ab", 1, 6));
        rows.AddRow({5}, DefinitionRecord("", 0, 0, "-5", 0));
        rows.AddRow({7}, DefinitionRecord("", 3, 4, "9", 1));
        rows.AddRow({12}, DefinitionRecord("TWELFTH", 4, -1, "", 0));
        rows.AddRow({30}, DefinitionRecord("THIRTIETH", 3, 5, "  -17", 0));
        rows.AddRow({1094}, DefinitionRecord("LAST", 4, 9, "99999999999999999999", 1));
        rows.AddRow({1095}, DefinitionRecord("BEYOND", 3, 10, "5", 1));
        Fill(AchievementDefinitionSource::kTable, rows);
    }

    AchievementDefinitionSource* source = nullptr;
};

TEST_F(AchievementSourceTest, OnlyNamedRowsOfIds1To1094AreCollected)
{
    FillDefinitions();
    std::vector<uint32_t> ids = {77};
    ASSERT_TRUE(source->CollectAllIds(&ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{77, 1, 12, 30, 1094})) << "appended; ids 0 and 1095 and the empty name are not";
    std::vector<uint32_t> group;
    ASSERT_TRUE(source->CollectIdsOfGroup(3, &group));
    EXPECT_EQ(group, (std::vector<uint32_t>{1, 30}));
}

TEST_F(AchievementSourceTest, GettersReadTheRowsColumns)
{
    FillDefinitions();
    const char* name = nullptr;
    ASSERT_TRUE(source->GetName(1094, &name));
    EXPECT_STREQ(name, "LAST");
    int32_t value = 0;
    ASSERT_TRUE(source->GetGroup(1, &value));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(source->GetColumn6(1, &value));
    EXPECT_EQ(value, 6);
    ASSERT_TRUE(source->GetStoreIndex(12, &value));
    EXPECT_EQ(value, -1);
    const char* text = nullptr;
    ASSERT_TRUE(source->GetValueText(1, &text));
    EXPECT_STREQ(text, "42ab");
    EXPECT_TRUE(source->IsFlagged(1));
    EXPECT_FALSE(source->IsFlagged(12));
    EXPECT_FALSE(source->GetName(500, &name)) << "no such row";
    EXPECT_FALSE(source->IsFlagged(500));
}

TEST_F(AchievementSourceTest, ValuesReadAsDecimalNumbersHeldToThe32BitRange)
{
    FillDefinitions();
    struct Case {
        uint32_t id;
        int32_t expected;
    };
    for (const Case& c : {Case{1, 42}, Case{12, 0}, Case{30, -17}, Case{1094, INT32_MAX}}) {
        int32_t value = 123;
        ASSERT_TRUE(source->GetValue(c.id, &value)) << c.id;
        EXPECT_EQ(value, c.expected) << c.id;
        int64_t wide = 123;
        ASSERT_TRUE(source->GetValue64(c.id, &wide)) << c.id;
        EXPECT_EQ(wide, int64_t(c.expected)) << c.id << ": the 32-bit value, sign-extended";
    }
    struct TextCase {
        const char* text;
        int32_t expected;
    };
    const TextCase texts[] = {
        {"", 0},           {"abc", 0},          {" \t+8x", 8},           {"-", 0},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
    };
    for (const TextCase& c : texts) {
        EXPECT_EQ(AchievementDefinitionSource::ParseValue(c.text), c.expected) << '"' << c.text << '"';
    }
    int64_t wide = 0;
    ASSERT_TRUE(source->GetValue64(5, &wide));
    EXPECT_EQ(wide, -5);
}

TEST_F(AchievementSourceTest, ATableWithoutRowsCollectsNothingAndSucceeds)
{
    Fill(AchievementDefinitionSource::kTable, TableWriter(1));
    std::vector<uint32_t> ids;
    EXPECT_TRUE(source->CollectAllIds(&ids));
    EXPECT_TRUE(source->CollectIdsOfGroup(3, &ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(AchievementSourceTest, WithoutOnlineServicesOnReadyRegistersNothing)
{
    FillDefinitions();
    AchievementService* service = AchievementService::Create();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(source->OnDataReady());
    EXPECT_FALSE(service->Rules().ready);
    EXPECT_EQ(service->Rules().source, nullptr);
}

TEST_F(AchievementSourceTest, OnReadyRegistersAndAWaitingServiceReadsTheDefinitions)
{
    FillDefinitions();
    ASSERT_NE(OnlineServices::Create(), nullptr);
    AchievementService* service = AchievementService::Create();
    ASSERT_NE(service, nullptr);
    ASSERT_GE(service->Start(), 0);
    service->BackEnd().active = true;

    // Before the service is initialised it only takes the source.
    EXPECT_TRUE(source->OnReady());
    EXPECT_TRUE(service->Rules().ready);
    EXPECT_EQ(service->Rules().source, source);
    EXPECT_TRUE(service->Definitions().empty());

    service->Tick();
    ASSERT_EQ(service->GetState(), AchievementService::kInitialised);
    EXPECT_TRUE(source->OnReady());
    const std::vector<AchievementDefinition>& definitions = service->Definitions();
    ASSERT_EQ(definitions.size(), 3u) << "id 12 has a negative store index";
    EXPECT_EQ(definitions[0].bitIndex, 0);
    EXPECT_STREQ(definitions[0].name, "FIRST");
    EXPECT_TRUE(definitions[0].countsForCompletion);
    EXPECT_EQ(definitions[1].bitIndex, 5);
    EXPECT_FALSE(definitions[1].countsForCompletion);
    EXPECT_STREQ(definitions[2].name, "LAST");
    EXPECT_EQ(service->BackEnd().definitionSets, 1u);
}

// No table 691 at all: every getter and both collectors answer false.
class AchievementSourceWithoutTable : public EntityFixture {};

TEST_F(AchievementSourceWithoutTable, EveryQueryFails)
{
    AchievementDefinitionSource* source = CreateWorldObject<AchievementDefinitionSource>();
    std::vector<uint32_t> ids;
    const char* text = nullptr;
    int32_t value = 0;
    int64_t wide = 0;
    EXPECT_FALSE(source->CollectAllIds(&ids));
    EXPECT_FALSE(source->CollectIdsOfGroup(0, &ids));
    EXPECT_FALSE(source->GetName(1, &text));
    EXPECT_FALSE(source->GetValueText(1, &text));
    EXPECT_FALSE(source->GetGroup(1, &value));
    EXPECT_FALSE(source->GetStoreIndex(1, &value));
    EXPECT_FALSE(source->GetColumn6(1, &value));
    EXPECT_FALSE(source->GetValue(1, &value));
    EXPECT_FALSE(source->GetValue64(1, &wide));
    EXPECT_FALSE(source->IsFlagged(1));
    EXPECT_TRUE(ids.empty());
    DestroyWorldObject(source);
}

}  // namespace
