#pragma once
// GraphicsPresetSystem: turns the data-driven graphics presets into option values and applies
// temporary situation overrides. One instance, created by the world-system builder and reached
// through g_graphicsPresetSystem until the destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class GraphicsPresetSystem : public WorldObject<GraphicsPresetSystem> {
public:
    // The preset index that means custom options.
    static constexpr uint32_t kCustomPreset = 4;
    static constexpr uint8_t kNoSituation = 0xFF;

    GraphicsPresetSystem() = default;
    ~GraphicsPresetSystem() override;

    uint32_t Flags() const { return m_flags; }
    float LastScore() const { return m_lastScore; }
    uint32_t StageValue() const { return m_stageValue; }
    uint32_t ScorePreset() const { return m_scorePreset; }
    uint32_t CurrentPreset() const { return m_currentPreset; }
    uint32_t CardClass() const { return m_cardClass; }
    uint8_t SituationLevel() const { return m_situationLevel; }
    uint8_t AppliedSituationLevel() const { return m_appliedSituationLevel; }

private:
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
