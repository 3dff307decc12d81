#pragma once
// EnvironmentContainer: the per-world environment records and the environment texture the renderer
// waits for. So far the least: its texture is loaded from the path the content names (set by
// tests and the demo content, see EnvironmentResources.h), and its flag word, per-world enable
// bytes and lock; the four view-environment records and the IBL start-up come with the
// environment renderer. Owned by the Renderer; main thread.
#include <cstdint>

#include "host/sync/CriticalSection.h"

class Resource;

class EnvironmentContainer {
public:
    static constexpr uint32_t kWorlds = 4;

    // Requests the environment texture (when a path is set); false when it is refused.
    bool Initialize();
    void FrameUpdate() {}
    // Releases the texture.
    void Shutdown();

    // The texture the readiness gate waits for (null when none is named).
    Resource* GetTexture() const { return m_texture; }
    bool IsTextureSeen() const { return m_textureSeen != 0; }
    void MarkTextureSeen() { m_textureSeen = 1; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    uint8_t GetWorldEnabled(uint32_t world) const { return world < kWorlds ? m_worldEnabled[world] : 0; }
    void SetWorldEnabled(uint32_t world, uint8_t on) { if (world < kWorlds) m_worldEnabled[world] = on; }
    host::CriticalSection& Lock() { return m_lock; }

private:
    host::CriticalSection m_lock;
    Resource* m_texture = nullptr;
    uint8_t m_textureSeen = 0;
    uint8_t m_worldEnabled[kWorlds] = {1, 1, 1, 1};
    uint32_t m_flags = 0x0068003C;
};
