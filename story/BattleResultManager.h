#pragma once
// BattleResultManager: the battle results. One instance, created by the world-system builder and
// reached through g_battleResultManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class BattleResultManager : public WorldObject<BattleResultManager> {
public:
    BattleResultManager() = default;
    ~BattleResultManager() override;

    // Ends the result sequence that runs (nothing when none runs).
    void EndResult() { m_runningKind = 0; }
    // Begins the result sequence of `kind` with its option.
    void RequestResult(int32_t kind, uint32_t flags, uint8_t option, const void* listener)
    {
        (void)flags, (void)listener;
        m_runningKind = kind;
        m_option = option;
    }
    // The kind of the running sequence; 0 while none runs.
    int32_t GetRunningKind() const { return m_runningKind; }
    uint8_t GetOption() const { return m_option; }

private:
    int32_t m_runningKind = 0;
    uint8_t m_option = 0;
};

extern BattleResultManager* g_battleResultManager;
