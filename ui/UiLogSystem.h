#pragma once
// UiLogSystem: the log list of the screen (UI system 55): the lines posted by gameplay (ids of
// data table 983 rows), kept in the order of their sort key, here the id. Gameplay posts a line
// only while the player controller's log flag is set and the system has widgets. One instance
// while the UI runs, reached through UiLogSystem::Get (null otherwise). Main thread.
#include <cstdint>
#include <vector>

class UiLogSystem {
public:
    UiLogSystem();
    ~UiLogSystem();
    UiLogSystem(const UiLogSystem&) = delete;
    UiLogSystem& operator=(const UiLogSystem&) = delete;

    static UiLogSystem* Get();

    // Adds the line of the entry in sort-key order.
    void AddEntry(uint32_t id);
    // Whether the system has its widgets (the log screen can show lines).
    bool HasWidgets() const { return widgetCount > 0; }
    uint32_t widgetCount = 0;
    const std::vector<uint32_t>& GetEntries() const { return m_entries; }

private:
    std::vector<uint32_t> m_entries;
};
