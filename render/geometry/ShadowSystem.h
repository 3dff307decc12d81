#pragma once
// ShadowSystem: the cascaded and local-light shadow state. So far the least the renderer needs:
// it takes the start-up settings record, keeps a reset flag and four per-world records plus one
// (flag word, dirty mark, cascades with a state and a slot byte), and its frame steps do nothing
// until the shadow renderer fills them in place. Owned by the Renderer; main thread.
#include <cstdint>

struct RendererSettings;

class ShadowSystem {
public:
    static constexpr uint32_t kWorldRecords = 5;
    static constexpr uint32_t kCascades = 4;
    static constexpr uint32_t kWorldEnabled = 0x2;

    struct Cascade {
        uint8_t state = 0;
        uint8_t slot = 0xFF;
    };
    struct WorldRecord {
        uint32_t flags = kWorldEnabled;
        uint8_t dirty = 0;
        Cascade cascades[kCascades];
        float cascadeDistances[kCascades] = {};
    };

    bool Initialize(const RendererSettings& settings)
    {
        m_settings = &settings;
        return true;
    }
    void Shutdown() { m_settings = nullptr; }
    void FrameStep() {}
    void PrepareVisibility() {}
    void SweepStep(uint32_t sweep) { (void)sweep; }

    void RequestReset() { m_reset = 1; }
    bool IsResetRequested() const { return m_reset != 0; }
    WorldRecord& World(uint32_t index) { return m_worlds[index < kWorldRecords ? index : kWorldRecords - 1]; }
    // Every cascade in a state below `below` goes to `state` with slot 0xFF; the record is dirty.
    void MoveCascades(uint32_t world, uint8_t below, uint8_t state);
    // Every cascade in state `from` goes to `to` with slot 0xFF, in every world; records dirty.
    void MoveCascadesInState(uint8_t from, uint8_t to);

private:
    const RendererSettings* m_settings = nullptr;
    WorldRecord m_worlds[kWorldRecords];
    uint8_t m_reset = 0;
};
