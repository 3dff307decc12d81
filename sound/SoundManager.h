#pragma once
// The game's sound manager. This is the least the platform needs of it: the singleton, whether
// its engine runs, the enabled switch and the per-frame update. No sound engine exists yet, so
// the engine never runs. Main thread only.
#include "platform/core/PlatformSingleton.h"

#include <cstdint>

class SoundManager : public PlatformSingleton<SoundManager> {
public:
    bool IsEngineRunning() const { return m_engineRunning; }
    bool IsEnabled() const { return !m_disabled; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    void Update() { ++m_updates; }
    void Shutdown() { m_engineRunning = false; }
    uint64_t UpdateCount() const { return m_updates; }

private:
    friend class PlatformSingleton<SoundManager>;
    SoundManager() = default;
    bool m_engineRunning = false;
    bool m_disabled = false;
    uint64_t m_updates = 0;
};
