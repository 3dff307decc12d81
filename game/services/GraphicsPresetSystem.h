#pragma once
// GraphicsPresetSystem: turns the data-driven graphics presets into option values and applies
// temporary situation overrides. A preset (table 1166, defined by a row of table 1164) names a
// row of each option's value table; applying it writes the values to the options, stores two of
// them in the system configuration and applies the upscaler settings of the graphics card.
// While other systems report a situation (flag bits 2 to 10), a situation level selects a preset
// whose values go to the graphics parameter manager as overrides instead.
//
// One instance, created by the world-system builder and reached through g_graphicsPresetSystem
// until the destroy pass; its frame step (kGraphicsPresetSystemStep) recomputes the situation.
// The options, overrides and device figures are reached through g_graphicsPresetTargets. Main
// thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class DeltaTimer;

class GraphicsPresetSystem : public WorldObject<GraphicsPresetSystem> {
public:
    // The preset index that means custom options.
    static constexpr uint32_t kCustomPreset = 4;
    static constexpr uint8_t kNoSituation = 0xFF;

    // Flag bits.
    static constexpr uint32_t kRunning = 1u << 0;
    static constexpr uint32_t kStageValueSet = 1u << 1;
    static constexpr uint32_t kModelOverride = 1u << 9;
    static constexpr uint32_t kLocked = 1u << 11;
    static constexpr uint32_t kScoreEvaluated = 1u << 13;
    // Situation bits other systems set: 2 to 8 and 10.
    static constexpr uint32_t kSituationBits = 0x5FC;

    static constexpr int32_t kPresetTable = 1166;
    static constexpr int32_t kSituationTable = 1211;
    static constexpr int32_t kDefinitionTable = 1164;
    static constexpr int32_t kUpscalerChoiceTable = 1198;
    static constexpr int32_t kCardClassTable = 1199;
    static constexpr int32_t kUpscalerSettingsTable = 1196;

    GraphicsPresetSystem() = default;
    ~GraphicsPresetSystem() override;

    bool Initialize() override;
    // The second start-up phase: the presets run from now on.
    bool IsReady() override;
    void Shutdown() override;

    // Applies a preset unless locked; preset 4 only records custom options.
    void ApplyPreset(uint32_t index);
    // Applies the preset that fits the last performance score.
    void SelectPresetByScore();
    // The upscaler settings of the card class from a row of the upscaler choices.
    void ApplyUpscalerSettings(uint32_t choiceRow);
    // Recomputes the situation level (frame step) and applies its overrides.
    void UpdateSituation(DeltaTimer& timer);
    void ApplySituationLevel();

    // Stage notices: a map was set up with this value, or the stage is being left.
    void OnMapSetUp(uint64_t value);
    void OnStageLeaving();

    // Situation bits of other systems (and the lock, bit 11).
    void SetFlagBits(uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }

    uint32_t Flags() const { return m_flags; }
    float LastScore() const { return m_lastScore; }
    uint32_t StageValue() const { return m_stageValue; }
    uint32_t ScorePreset() const { return m_scorePreset; }
    uint32_t CurrentPreset() const { return m_currentPreset; }
    uint32_t CardClass() const { return m_cardClass; }
    uint8_t SituationLevel() const { return m_situationLevel; }
    uint8_t AppliedSituationLevel() const { return m_appliedSituationLevel; }

private:
    // The preset the score selects: the last row (down to row 1) whose minimum the score
    // reaches, else row 0.
    uint32_t FindScorePreset() const;
    uint8_t ComputeSituationLevel() const;

    uint32_t m_flags = 0;  // presets unlocked (bit 11 clear)
    float m_lastScore = -1.0f;
    uint32_t m_stageValue = 0;
    uint32_t m_scorePreset = kCustomPreset;
    uint32_t m_currentPreset = kCustomPreset;
    uint32_t m_cardClass = 7;
    uint8_t m_situationLevel = kNoSituation;
    uint8_t m_appliedSituationLevel = kNoSituation;
};

extern GraphicsPresetSystem* g_graphicsPresetSystem;
