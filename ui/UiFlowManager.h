#pragma once
// UiFlowManager: the game-side UI flow. One instance, created by the world-system builder and
// reached through g_uiFlowManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class UiFlowManager : public WorldObject<UiFlowManager> {
public:
    UiFlowManager() = default;
    ~UiFlowManager() override;

    // Set while a blocking task holds the game.
    bool IsBlocking() const { return m_blocking != 0; }
    void SetBlocking(bool blocking) { m_blocking = blocking ? 1 : 0; }

    // The flow's state word (bit 0x10: scripts hold the menus back).
    uint32_t GetStateWord() const { return m_stateWord; }
    void SetStateBits(uint32_t bits, bool on) { m_stateWord = on ? (m_stateWord | bits) : (m_stateWord & ~bits); }

private:
    uint8_t m_blocking = 0;
    uint32_t m_stateWord = 0;
};

extern UiFlowManager* g_uiFlowManager;
