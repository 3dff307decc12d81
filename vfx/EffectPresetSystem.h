#pragma once
// EffectPresetSystem: the effect preset tables. One instance, created by the world-system builder
// and reached through g_effectPresetSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class EffectPresetTable;

class EffectPresetSystem : public WorldObject<EffectPresetSystem> {
public:
    // Tables alive at once (the table pool's blocks).
    static constexpr uint32_t kTablePoolSize = 64;

    EffectPresetSystem() = default;
    ~EffectPresetSystem() override;

    // A new empty table (one reference); null with 0x96020000 reported when 64 are alive.
    EffectPresetTable* CreateTable();
    // The global table, made on first use (null when the pool is exhausted).
    EffectPresetTable* GetGlobalTable();
    uint32_t GetLiveTableCount() const { return m_liveTables; }
    // Called by a table's last release.
    void OnTableReleased() { --m_liveTables; }
    void Shutdown() override;

private:
    EffectPresetTable* m_global = nullptr;
    uint32_t m_liveTables = 0;
};

extern EffectPresetSystem* g_effectPresetSystem;
