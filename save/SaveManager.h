#pragma once
// The save manager: game and system saves. This is the least the platform needs of it: the
// singleton, its initialisation with the demo-build flag, its per-frame tick and its save-icon
// slot. Main thread only; created and destroyed by the platform application.
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <cstdint>

class SaveManager : public PlatformSingleton<SaveManager> {
public:
    Result Initialize(bool demoBuild);
    void Tick();

    bool HasSaveIcon() const { return m_saveIcon != nullptr; }
    void SetSaveIcon(void* resource) { m_saveIcon = resource; }
    bool IsDemoBuild() const { return m_demoBuild; }
    uint64_t TickCount() const { return m_ticks; }

    // Test setting: the result of the next Initialize.
    static void SetNextInitializeResult(Result result);

private:
    friend class PlatformSingleton<SaveManager>;
    SaveManager() = default;
    void* m_saveIcon = nullptr;
    bool m_demoBuild = false;
    uint64_t m_ticks = 0;
};
