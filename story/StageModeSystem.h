#pragma once
// StageModeSystem: the stage (score-attack) mode. One instance, created by the world-system builder
// and reached through g_stageModeSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>
#include <map>
#include <utility>

#include "game/world/WorldObject.h"

class StageModeSystem : public WorldObject<StageModeSystem> {
public:
    StageModeSystem() = default;
    ~StageModeSystem() override;

    // Flag bit 32: the stage mode's parameters are on (together with the enable byte).
    static constexpr uint64_t kFlagParametersOn = 1ull << 32;

    bool AreParametersOn() const { return (flags & kFlagParametersOn) != 0 && enabled != 0; }
    // The per-level value of a stage parameter; 0 for one the stage does not set.
    int32_t GetParameterValue(uint32_t kind, uint32_t variant) const;
    void SetParameterValue(uint32_t kind, uint32_t variant, int32_t value) { m_parameters[{kind, variant}] = value; }

    uint64_t flags = 0;
    uint8_t enabled = 0;
    // The stage's current number (counter notices show it plus one).
    int32_t currentNumber = 0;

private:
    std::map<std::pair<uint32_t, uint32_t>, int32_t> m_parameters;
};

extern StageModeSystem* g_stageModeSystem;
