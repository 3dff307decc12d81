#include "game/services/GraphicsPresetSystem.h"

#include <cmath>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/services/GraphicsPresetTargets.h"
#include "save/GameData.h"

GraphicsPresetSystem* g_graphicsPresetSystem = nullptr;
GraphicsPresetTargets* g_graphicsPresetTargets = nullptr;

namespace {

constexpr float kScoreEpsilon = 1.1920929e-7f;
constexpr uint32_t kOverrideKFlag = 1u << 3;
constexpr uint32_t kSituationWithDeltaLimit = 1u << 4;
constexpr uint32_t kUpscalerUnchanged = 8;
constexpr uint32_t kSettingUnchanged = 3;
constexpr int32_t kUpscalerModeWithLowLatency = 3;

// How a column's value is read from its option row.
enum class PresetValue { kByte, kOff, kByteFour };

struct PresetColumn {
    GraphicsOption option;
    int32_t table;          // when a preset is applied
    PresetValue value;
    int32_t overrideTable;  // as a situation override; 0: not used
    PresetValue overrideValue;
};

constexpr PresetColumn Column(GraphicsOption option, int32_t table, PresetValue value, int32_t overrideTable,
                              PresetValue overrideValue)
{
    return PresetColumn{option, table, value, overrideTable, overrideValue};
}

using V = PresetValue;
using O = GraphicsOption;

// Columns 2 to 17 of a preset definition, indexed by column - 2.
constexpr PresetColumn kColumns[] = {
    Column(O::kA, 1175, V::kByte, 1175, V::kByte),
    Column(O::kB, 1207, V::kOff, 1207, V::kOff),
    Column(O::kC, 1172, V::kByte, 1172, V::kByte),
    Column(O::kD, 1171, V::kByteFour, 1172, V::kByte),
    Column(O::kE, 1208, V::kOff, 1208, V::kOff),
    Column(O::kF, 1209, V::kOff, 1209, V::kOff),
    Column(O::kG, 1173, V::kByte, 1172, V::kByte),
    Column(O::kH, 1176, V::kByte, 1172, V::kByte),
    Column(O::kI, 1178, V::kByte, 1172, V::kByte),
    Column(O::kJ, 1210, V::kOff, 1210, V::kOff),
    Column(O::kWorld, 1182, V::kByte, 1182, V::kByte),
    Column(O::kUpscaler, 1198, V::kByte, 0, V::kByte),
    Column(O::kFrameRate, 1212, V::kByte, 1212, V::kByte),
    Column(O::kK, 1215, V::kOff, 1215, V::kOff),
    Column(O::kL, 1218, V::kByte, 0, V::kByte),
    Column(O::kM, 1219, V::kByte, 1219, V::kByte),
};

constexpr uint32_t kApplyOrder[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 12, 17, 13};
constexpr uint32_t kOverrideOrder[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 12, 17};

const DataTable* PresetTable(int32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(id) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

// The row's data record, or null when the table or the row is missing.
const uint8_t* FindPresetRecord(int32_t tableId, uint32_t id)
{
    const DataTable* table = PresetTable(tableId);
    const DataRow* row = table != nullptr ? table->FindRow(id) : nullptr;
    return row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
}

uint32_t RecordWord(const uint8_t* record, uint32_t word)
{
    uint32_t value = 0;
    if (record != nullptr) {
        std::memcpy(&value, record + word * 4, sizeof(value));
    }
    return value;
}

uint8_t RecordByte(const uint8_t* record, uint32_t at)
{
    return record != nullptr ? record[at] : 0;
}

int32_t ReadValue(const uint8_t* record, PresetValue value)
{
    switch (value) {
    case PresetValue::kOff: return RecordWord(record, 2) == 0 ? 1 : 0;
    case PresetValue::kByteFour: return RecordByte(record, 4);
    default: return RecordByte(record, 8);
    }
}

}  // namespace

GraphicsPresetSystem::~GraphicsPresetSystem()
{
    const FrameDelegate* bound = FindFrameStep(FrameStep::kGraphicsPresetSystemStep);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kGraphicsPresetSystemStep);
    }
    g_graphicsPresetSystem = nullptr;
}

bool GraphicsPresetSystem::Initialize()
{
    m_flags &= ~kRunning;
    FrameDelegate delegate;
    delegate.BindMember<GraphicsPresetSystem, &GraphicsPresetSystem::UpdateSituation>(this);
    return RegisterFrameStep(FrameStep::kGraphicsPresetSystemStep, delegate);
}

bool GraphicsPresetSystem::IsReady()
{
    m_flags |= kRunning;
    return true;
}

void GraphicsPresetSystem::Shutdown()
{
    m_flags &= ~kRunning;
}

void GraphicsPresetSystem::OnMapSetUp(uint64_t value)
{
    m_stageValue = static_cast<uint32_t>(value);
    m_flags |= kStageValueSet;
}

void GraphicsPresetSystem::OnStageLeaving()
{
    m_stageValue = 0;
    m_flags &= ~kStageValueSet;
}

void GraphicsPresetSystem::ApplyPreset(uint32_t index)
{
    if ((m_flags & kLocked) != 0) {
        return;
    }
    if (index == kCustomPreset) {
        m_currentPreset = kCustomPreset;
        return;
    }
    const uint8_t* preset = FindPresetRecord(kPresetTable, index);
    const uint8_t* definition = preset != nullptr ? FindPresetRecord(kDefinitionTable, RecordWord(preset, 3)) : nullptr;
    if (definition == nullptr) {
        return;
    }
    GraphicsPresetTargets* targets = g_graphicsPresetTargets;
    for (uint32_t column : kApplyOrder) {
        const PresetColumn& c = kColumns[column - 2];
        const uint32_t rowId = RecordWord(definition, column);
        const uint8_t* row = FindPresetRecord(c.table, rowId);
        if (row == nullptr) {
            continue;
        }
        if (c.option == GraphicsOption::kUpscaler) {
            ApplyUpscalerSettings(rowId);
            continue;
        }
        const int32_t value = ReadValue(row, c.value);
        if (targets == nullptr) {
            continue;
        }
        if (c.option == GraphicsOption::kA || c.option == GraphicsOption::kC) {
            if (g_gameData != nullptr) {
                uint8_t& saved = c.option == GraphicsOption::kA ? g_gameData->SystemConfig().graphics.presetOptionA
                                                                : g_gameData->SystemConfig().graphics.presetOptionC;
                saved = static_cast<uint8_t>(value);
            }
            targets->SetManagerOption(c.option, value);
        } else if (c.option == GraphicsOption::kL) {
            targets->SetOption(c.option, targets->AllowsOptionL() ? value : 0);
        } else {
            targets->SetOption(c.option, value);
        }
    }
    m_currentPreset = index;
}

uint32_t GraphicsPresetSystem::FindScorePreset() const
{
    const DataTable* table = PresetTable(kPresetTable);
    const uint64_t count = table != nullptr ? table->RowCount() : 0;
    for (uint64_t position = count; position-- > 1;) {
        const DataRow* row = table->GetRowAt(position);
        const uint8_t* record = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
        uint32_t id = 0;
        if (record == nullptr || !row->GetKey(&id)) {
            continue;
        }
        float minimum;
        const uint32_t bits = RecordWord(record, 2);
        std::memcpy(&minimum, &bits, sizeof(minimum));
        if (minimum >= 0.0f && minimum <= m_lastScore) {
            return id;
        }
    }
    return 0;
}

void GraphicsPresetSystem::SelectPresetByScore()
{
    ApplyPreset(FindScorePreset());
}

void GraphicsPresetSystem::ApplyUpscalerSettings(uint32_t choiceRow)
{
    GraphicsPresetTargets* targets = g_graphicsPresetTargets;
    if (targets == nullptr) {
        return;
    }
    // Missing rows read as all zero.
    m_cardClass = targets->GetGraphicsCardClass();
    const uint32_t column = RecordWord(FindPresetRecord(kCardClassTable, m_cardClass), 2);
    const uint8_t* choice = FindPresetRecord(kUpscalerChoiceTable, choiceRow);
    const uint8_t* settings = FindPresetRecord(kUpscalerSettingsTable, RecordWord(choice, 2 + column));
    const uint32_t modeRow = RecordWord(settings, 2);
    if (modeRow == kUpscalerUnchanged) {
        return;
    }
    const int32_t mode = RecordByte(FindPresetRecord(1193, modeRow), 8);
    targets->SetUpscalerSetting(UpscalerSetting::kMode, mode);
    const uint32_t qualityRow = RecordWord(settings, 3);
    if (qualityRow != kUpscalerUnchanged) {
        targets->SetUpscalerSetting(UpscalerSetting::kQuality, RecordByte(FindPresetRecord(1192, qualityRow), 8));
    }
    const uint32_t generationRow = RecordWord(settings, 4);
    if (generationRow != kSettingUnchanged) {
        const bool generation = RecordWord(FindPresetRecord(1200, generationRow), 2) == 1;
        targets->SetUpscalerSetting(UpscalerSetting::kFrameGeneration, generation ? 1 : 0);
        const bool lowLatencyFree = g_gameData == nullptr || g_gameData->SystemConfig().graphics.lowLatencyChoice == 0;
        if (generation && mode == kUpscalerModeWithLowLatency && lowLatencyFree) {
            targets->SetUpscalerSetting(UpscalerSetting::kLowLatency, 1);
        }
    }
    const uint32_t sharpeningRow = RecordWord(settings, 5);
    if (sharpeningRow != kSettingUnchanged) {
        targets->SetUpscalerSetting(UpscalerSetting::kSharpening,
                                    RecordWord(FindPresetRecord(1220, sharpeningRow), 2) != 0 ? 1 : 0);
    }
    // The mode once more, after the settings that depend on it.
    targets->SetUpscalerSetting(UpscalerSetting::kMode, mode);
}

uint8_t GraphicsPresetSystem::ComputeSituationLevel() const
{
    static constexpr struct {
        uint32_t bit;
        uint8_t level;
    } kLevels[] = {{10, 10}, {3, 8}, {2, 9}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}};
    for (const auto& entry : kLevels) {
        if ((m_flags & (1u << entry.bit)) != 0) {
            return entry.level;
        }
    }
    return 1;
}

void GraphicsPresetSystem::UpdateSituation(DeltaTimer&)
{
    const float score = g_graphicsPresetTargets != nullptr ? g_graphicsPresetTargets->GetPerformanceScore() : 0.0f;
    const bool running = (m_flags & kRunning) != 0;
    if (running && (std::fabs(score - m_lastScore) > kScoreEpsilon || (m_flags & kScoreEvaluated) == 0)) {
        m_flags |= kScoreEvaluated;
        m_lastScore = score;
        m_scorePreset = FindScorePreset();
    }
    m_lastScore = score;
    if (!running) {
        return;
    }
    const bool modelOverride = g_graphicsPresetTargets != nullptr && g_graphicsPresetTargets->HasModelOverride();
    SetFlagBits(kModelOverride, modelOverride);
    m_situationLevel = ComputeSituationLevel();
    ApplySituationLevel();
}

void GraphicsPresetSystem::ApplySituationLevel()
{
    if ((m_flags & kLocked) != 0 || m_situationLevel == m_appliedSituationLevel) {
        return;
    }
    GraphicsPresetTargets* targets = g_graphicsPresetTargets;
    const uint8_t* situation = FindPresetRecord(kSituationTable, m_situationLevel);
    const uint8_t* definition = situation != nullptr ? FindPresetRecord(kDefinitionTable, RecordWord(situation, 2)) : nullptr;
    if (targets != nullptr) {
        for (uint32_t column : kOverrideOrder) {
            const PresetColumn& c = kColumns[column - 2];
            const uint8_t* row = definition != nullptr ? FindPresetRecord(c.overrideTable, RecordWord(definition, column))
                                                       : nullptr;
            int32_t value = ReadValue(row, c.overrideValue);
            // Option K is also forced by this system's situation bit 3.
            if (c.option == GraphicsOption::kK && (m_flags & kOverrideKFlag) != 0) {
                value = 1;
            }
            targets->SetOverride(c.option, row != nullptr, value);
        }
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        const uint32_t frameRateRow = RecordWord(definition, 14);
        if (FindPresetRecord(kColumns[14 - 2].overrideTable, frameRateRow) != nullptr) {
            targets->GetFrameRateOverride(frameRateRow, &numerator, &denominator);
        }
        targets->SetFrameRateOverride(numerator != 0 || denominator != 0, numerator, denominator);
        if (targets->IsSteamDeck()) {
            targets->SetFrameDeltaLimit((m_flags & kSituationWithDeltaLimit) != 0 ? 1 : 15);
        }
    }
    m_appliedSituationLevel = m_situationLevel;
}
