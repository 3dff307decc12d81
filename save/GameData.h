#pragma once
// GameData: the root of all saved state: the live game-save blocks, the saved system flag word
// and the listeners that keep saved state of their own. One instance, created by the
// world-system builder and reached through g_gameData until the destroy pass. Main thread only.
#include <atomic>
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "save/GameSaveBlocks.h"
#include "save/SystemConfiguration.h"

class GameDataListener;
struct ReportDataArea;

// What the report writer writes: the game-save blocks, or the configuration blocks.
enum class GameDataReportBlocks { GameSave, Configuration };

class GameData : public WorldObject<GameData> {
public:
    GameData() = default;
    ~GameData() override;

    void AddListener(GameDataListener* listener);
    // Removes every entry that holds the listener.
    void RemoveListener(GameDataListener* listener);
    const std::vector<GameDataListener*>& Listeners() const { return m_listeners; }

    // The per-frame save work of the game loop; no save is written in the background yet.
    void UpdateSaves() {}

    GameSaveBlocks& SaveBlocks() { return m_saveBlocks; }
    // The system save's flag word (notices already shown and similar marks).
    uint32_t& SystemFlags() { return m_systemFlags; }
    // The current system configuration (display and graphics blocks).
    SystemConfiguration& SystemConfig() { return m_systemConfiguration; }
    const SystemConfiguration& SystemConfig() const { return m_systemConfiguration; }

    // Copies of saved state for a crash report, into its data block area: the game-save blocks,
    // or the configuration blocks (the system save's flag word; the system configuration has a
    // block of its own). Blocks that do not fit are left out. No allocation, no lock.
    void WriteReportBlocks(ReportDataArea& area, GameDataReportBlocks which) const;

    // Counters that holders raise while they need their state kept (taken and dropped
    // atomically): the scripts' hold, and the practice stage's use.
    std::atomic<int32_t>& ScriptHoldCounter() { return m_scriptHoldCounter; }
    std::atomic<int32_t>& PracticeUseCounter() { return m_practiceUseCounter; }
    // Practice option bits 0 to 63, as the practice option screen sets them.
    uint32_t* PracticeOptions() { return m_practiceOptions; }
    // The world-map location the player stands at (a row of the location table).
    uint32_t GetWorldMapLocation() const { return m_worldMapLocation; }
    void SetWorldMapLocation(uint32_t location) { m_worldMapLocation = location; }
    // Game flags; bit 2 unlocks every practice entry.
    uint32_t& GameFlags() { return m_gameFlags; }

private:
    std::vector<GameDataListener*> m_listeners;
    GameSaveBlocks m_saveBlocks;
    uint32_t m_systemFlags = 0;
    SystemConfiguration m_systemConfiguration;
    std::atomic<int32_t> m_scriptHoldCounter{0};
    std::atomic<int32_t> m_practiceUseCounter{0};
    uint32_t m_practiceOptions[2] = {};
    uint32_t m_worldMapLocation = 0;
    uint32_t m_gameFlags = 0;
};

extern GameData* g_gameData;
