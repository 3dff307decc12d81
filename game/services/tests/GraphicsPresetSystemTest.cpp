#include "game/services/GraphicsPresetSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/services/GraphicsPresetTargets.h"
#include "game/world/WorldObject.h"
#include "platform/core/DeltaTimer.h"
#include "save/GameData.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

namespace {

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Records what the presets hand on.
class RecordingTargets final : public GraphicsPresetTargets {
public:
    void SetOption(GraphicsOption option, int32_t value) override { options[option] = value, ++changes; }
    void SetManagerOption(GraphicsOption option, int32_t value) override { manager[option] = value, ++changes; }
    void SetUpscalerSetting(UpscalerSetting setting, int32_t value) override
    {
        upscaler.push_back({setting, value});
        ++changes;
    }
    void SetOverride(GraphicsOption option, bool present, int32_t value) override
    {
        overrides[option] = {present, value};
        ++overrideCalls;
    }
    void SetFrameRateOverride(bool present, uint32_t numerator, uint32_t denominator) override
    {
        frameRate = {present, numerator * 1000 + denominator};
    }
    void GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator) const override
    {
        *numerator = row == 5 ? 30 : 0;
        *denominator = row == 5 ? 1 : 0;
    }
    float GetPerformanceScore() const override { return score; }
    bool AllowsOptionL() const override { return allowL; }
    uint32_t GetGraphicsCardClass() const override { return cardClass; }
    bool IsSteamDeck() const override { return deck; }
    void SetFrameDeltaLimit(uint32_t fps) override { deltaLimits.push_back(fps); }
    bool HasModelOverride() const override { return modelOverride; }

    std::map<GraphicsOption, int32_t> options;
    std::map<GraphicsOption, int32_t> manager;
    std::vector<std::pair<UpscalerSetting, int32_t>> upscaler;
    std::map<GraphicsOption, std::pair<bool, int32_t>> overrides;
    std::pair<bool, uint32_t> frameRate{false, 0};
    std::vector<uint32_t> deltaLimits;
    int changes = 0;
    int overrideCalls = 0;
    float score = 0.0f;
    bool allowL = false;
    uint32_t cardClass = 2;
    bool deck = false;
    bool modelOverride = false;
};

// A record whose word n is words[n].
std::vector<uint8_t> Words(std::vector<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// An option row: word 2 carries both the byte (byte 8) and the off test (word 2 == 0); byte 4 is
// column 5's value.
std::vector<uint8_t> OptionRow(uint32_t word2, uint8_t byte4 = 0)
{
    std::vector<uint8_t> bytes = Words({0, 0, word2});
    bytes[4] = byte4;
    return bytes;
}

constexpr int32_t kOptionTables[] = {1175, 1207, 1172, 1171, 1208, 1209, 1173, 1176, 1178,
                                     1210, 1182, 1212, 1215, 1218, 1219};

class GraphicsPresetSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({1166, 1211, 1164, 1198, 1199, 1196, 1193, 1192, 1200, 1220, 1175, 1207, 1172, 1171,
                                 1208, 1209, 1173, 1176, 1178, 1210, 1182, 1212, 1215, 1218, 1219}));
        g_graphicsPresetTargets = &targets;
        g_gameData = CreateWorldObject<GameData>();
        presets = CreateWorldObject<GraphicsPresetSystem>();
        g_graphicsPresetSystem = presets;
        ASSERT_TRUE(presets->Initialize());
        EXPECT_EQ(presets->Flags() & GraphicsPresetSystem::kRunning, 0u);
        presets->IsReady();

        // Option rows 1 (value 0, off) and 2 (value 2) in every option table; table 1171's
        // value sits in byte 4.
        for (int32_t table : kOptionTables) {
            TableWriter rows(1);
            rows.AddRow({1}, OptionRow(0, 5));
            rows.AddRow({2}, OptionRow(2, 6));
            rows.AddRow({3}, OptionRow(3, 7));
            rows.AddRow({5}, OptionRow(4, 8));
            Fill(table, rows);
        }
        // Definitions: 10 names row 2 of every option table (no upscaler), 11 row 3, 12 row 1.
        TableWriter definitions(1);
        for (uint32_t id : {10u, 11u, 12u}) {
            std::vector<uint32_t> words(18, id == 12 ? 1 : id - 8);
            words[13] = 0;  // no upscaler choice
            words[14] = id == 10 ? 5 : 0;
            definitions.AddRow({id}, Words(words));
        }
        Fill(1164, definitions);
        // Presets 0..3 by minimum score: 0 (-1: never by score), 20, 50, 80.
        TableWriter rows(1);
        rows.AddRow({0}, Words({0, 0, Bits(-1.0f), 12}));
        rows.AddRow({1}, Words({0, 0, Bits(20.0f), 10}));
        rows.AddRow({2}, Words({0, 0, Bits(-5.0f), 11}));
        rows.AddRow({3}, Words({0, 0, Bits(80.0f), 11}));
        Fill(1166, rows);
        // Situation levels 1 to 10 use definition 10 + level % 3.
        TableWriter levels(1);
        for (uint32_t level = 1; level <= 10; ++level) {
            levels.AddRow({level}, Words({0, 0, 10 + level % 3}));
        }
        Fill(1211, levels);
    }
    void TearDown() override
    {
        DestroyWorldObject(presets);
        DestroyWorldObject(g_gameData);
        g_graphicsPresetTargets = nullptr;
    }
    void Fill(int32_t id, const TableWriter& rows) { ASSERT_TRUE(tables.Fill(static_cast<uint32_t>(id), rows)); }
    void Update()
    {
        DeltaTimer timer;
        presets->UpdateSituation(timer);
    }

    TestTableSet tables;
    RecordingTargets targets;
    GraphicsPresetSystem* presets = nullptr;
};

TEST_F(GraphicsPresetSystemTest, ApplyingAPresetHandsEachColumnOn)
{
    presets->ApplyPreset(1);  // definition 10: option rows 2
    EXPECT_EQ(presets->CurrentPreset(), 1u);
    EXPECT_EQ(targets.manager[GraphicsOption::kA], 2);
    EXPECT_EQ(targets.manager[GraphicsOption::kC], 2);
    EXPECT_EQ(g_gameData->SystemConfig().graphics.presetOptionA, 2);
    EXPECT_EQ(g_gameData->SystemConfig().graphics.presetOptionC, 2);
    EXPECT_EQ(targets.options[GraphicsOption::kB], 0) << "off: word 2 is not 0";
    EXPECT_EQ(targets.options[GraphicsOption::kD], 6) << "column 5 reads byte 4";
    EXPECT_EQ(targets.options[GraphicsOption::kG], 2);
    EXPECT_EQ(targets.options[GraphicsOption::kWorld], 2);
    EXPECT_EQ(targets.options[GraphicsOption::kL], 0) << "option L only where the display allows it";
    EXPECT_EQ(targets.options.count(GraphicsOption::kFrameRate), 0u) << "column 14 is for overrides only";
    const auto first = targets.options;
    presets->ApplyPreset(0);  // definition 12: option rows 1
    EXPECT_EQ(targets.options[GraphicsOption::kB], 1) << "off: word 2 is 0";
    targets.allowL = true;
    presets->ApplyPreset(1);
    presets->ApplyPreset(1);
    auto twice = targets.options;
    EXPECT_EQ(twice[GraphicsOption::kL], 2);
    twice[GraphicsOption::kL] = 0;
    EXPECT_EQ(twice, first) << "applying a preset twice gives the same values";
}

TEST_F(GraphicsPresetSystemTest, CustomLockedAndMissingPresetsChangeNothing)
{
    presets->ApplyPreset(1);
    const int changes = targets.changes;
    presets->ApplyPreset(GraphicsPresetSystem::kCustomPreset);
    EXPECT_EQ(presets->CurrentPreset(), GraphicsPresetSystem::kCustomPreset);
    presets->ApplyPreset(9);  // no such row
    EXPECT_EQ(presets->CurrentPreset(), GraphicsPresetSystem::kCustomPreset);
    presets->SetFlagBits(GraphicsPresetSystem::kLocked, true);
    presets->ApplyPreset(1);
    EXPECT_EQ(presets->CurrentPreset(), GraphicsPresetSystem::kCustomPreset);
    EXPECT_EQ(targets.changes, changes);
}

TEST_F(GraphicsPresetSystemTest, TheScoreSelectsTheHighestPresetItReaches)
{
    struct Case {
        float score;
        uint32_t preset;
    };
    // Row 2's minimum is negative: never chosen by score.
    const Case cases[] = {{0.0f, 0}, {19.9f, 0}, {20.0f, 1}, {79.0f, 1}, {80.0f, 3}, {1000.0f, 3}};
    for (const Case& c : cases) {
        targets.score = c.score;
        Update();
        EXPECT_EQ(presets->ScorePreset(), c.preset) << c.score;
        EXPECT_EQ(presets->LastScore(), c.score);
        presets->SelectPresetByScore();
        EXPECT_EQ(presets->CurrentPreset(), c.preset) << c.score;
    }
}

TEST_F(GraphicsPresetSystemTest, WithoutPresetRowsTheScoreChoosesRowZeroAndNothingChanges)
{
    Fill(1166, TableWriter(1));
    targets.score = 90.0f;
    Update();
    EXPECT_EQ(presets->ScorePreset(), 0u);
    const int changes = targets.changes;
    presets->SelectPresetByScore();
    EXPECT_EQ(targets.changes, changes);
    EXPECT_EQ(presets->CurrentPreset(), GraphicsPresetSystem::kCustomPreset);
}

TEST_F(GraphicsPresetSystemTest, SituationBitsPickTheLevel)
{
    struct Case {
        std::vector<uint32_t> bits;
        uint8_t level;
    };
    const Case cases[] = {
        {{}, 1},          {{9}, 2},        {{8}, 3},    {{7}, 4},        {{6}, 5},         {{5}, 6},
        {{4}, 7},         {{3}, 8},        {{2}, 9},    {{10}, 10},      {{2, 3}, 8},      {{10, 2, 3, 4}, 10},
        {{4, 8, 9}, 7},
    };
    for (const Case& c : cases) {
        for (uint32_t bit = 2; bit <= 10; ++bit) {
            presets->SetFlagBits(1u << bit, false);
        }
        for (uint32_t bit : c.bits) {
            presets->SetFlagBits(1u << bit, true);
        }
        targets.modelOverride = false;
        if (c.bits.size() == 1 && c.bits[0] == 9) {
            targets.modelOverride = true;  // bit 9 follows the controlled character
        }
        Update();
        EXPECT_EQ(presets->SituationLevel(), c.level);
        EXPECT_EQ(presets->AppliedSituationLevel(), c.level);
    }
}

TEST_F(GraphicsPresetSystemTest, ALevelAppliesItsOverridesOnce)
{
    presets->SetFlagBits(1u << 10, true);  // level 10: definition 11 (option rows 3)
    Update();
    const int calls = targets.overrideCalls;
    EXPECT_EQ(calls, 13);
    EXPECT_EQ(targets.overrides[GraphicsOption::kD], std::make_pair(true, 3)) << "as an override column 5 reads table 1172";
    EXPECT_EQ(targets.overrides[GraphicsOption::kB], std::make_pair(true, 0));
    EXPECT_FALSE(targets.frameRate.first);
    Update();
    EXPECT_EQ(targets.overrideCalls, calls) << "the same level twice applies once";

    presets->SetFlagBits(1u << 10, false);
    presets->SetFlagBits(1u << 8, true);  // level 3: definition 10, frame-rate row 5
    targets.deck = true;
    Update();
    EXPECT_EQ(targets.frameRate, std::make_pair(true, 30001u));
    EXPECT_EQ(targets.deltaLimits, (std::vector<uint32_t>{15}));
    presets->SetFlagBits(1u << 4, true);
    Update();
    EXPECT_EQ(targets.deltaLimits, (std::vector<uint32_t>{15, 1}));

    presets->SetFlagBits(GraphicsPresetSystem::kLocked, true);
    presets->SetFlagBits(1u << 4, false);
    Update();
    EXPECT_EQ(presets->AppliedSituationLevel(), 7u) << "locked: the applied level stays";
}

TEST_F(GraphicsPresetSystemTest, NothingRunsBeforeTheSecondStartUpPhase)
{
    GraphicsPresetSystem* idle = CreateWorldObject<GraphicsPresetSystem>();
    targets.score = 50.0f;
    DeltaTimer timer;
    idle->UpdateSituation(timer);
    EXPECT_EQ(idle->LastScore(), 50.0f);
    EXPECT_EQ(idle->ScorePreset(), GraphicsPresetSystem::kCustomPreset);
    EXPECT_EQ(idle->AppliedSituationLevel(), GraphicsPresetSystem::kNoSituation);
    DestroyWorldObject(idle);
}

TEST_F(GraphicsPresetSystemTest, UpscalerSettingsOfTheCardClass)
{
    TableWriter classes(1);
    classes.AddRow({2}, Words({0, 0, 1}));  // card class 2 reads column 1
    Fill(1199, classes);
    TableWriter choices(1);
    choices.AddRow({1}, Words({0, 0, 100, 200}));
    choices.AddRow({2}, Words({0, 0, 100, 300}));
    Fill(1198, choices);
    TableWriter settings(1);
    settings.AddRow({200}, Words({0, 0, 7, 6, 1, 1}));
    settings.AddRow({300}, Words({0, 0, 8, 6, 1, 1}));  // first value 8: nothing changes
    Fill(1196, settings);
    TableWriter modes(1);
    modes.AddRow({7}, OptionRow(3));
    Fill(1193, modes);
    TableWriter qualities(1);
    qualities.AddRow({6}, OptionRow(4));
    Fill(1192, qualities);
    TableWriter generation(1);
    generation.AddRow({1}, Words({0, 0, 1}));
    Fill(1200, generation);
    TableWriter sharpening(1);
    sharpening.AddRow({1}, Words({0, 0, 5}));
    Fill(1220, sharpening);

    using S = UpscalerSetting;
    presets->ApplyUpscalerSettings(1);
    EXPECT_EQ(presets->CardClass(), 2u);
    EXPECT_EQ(targets.upscaler, (std::vector<std::pair<S, int32_t>>{
                                    {S::kMode, 3}, {S::kQuality, 4}, {S::kFrameGeneration, 1}, {S::kLowLatency, 1},
                                    {S::kSharpening, 1}, {S::kMode, 3}}));
    targets.upscaler.clear();
    g_gameData->SystemConfig().graphics.lowLatencyChoice = 1;
    presets->ApplyUpscalerSettings(1);
    EXPECT_EQ(targets.upscaler.size(), 5u) << "the player's low-latency choice stands";
    targets.upscaler.clear();
    presets->ApplyUpscalerSettings(2);
    EXPECT_TRUE(targets.upscaler.empty());
}

}  // namespace
