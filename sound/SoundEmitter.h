#pragma once
// SoundEmitter: a positional sound source that entities move: its sound handle, mode, volume and
// pause state, whether it moved since it was last placed, where it is, and the sound-environment
// probe it samples (its own, or one it shares with its owner's voice). Reference counted; made by
// the SoundDirector, held by the components that own it. Main thread, or the owner's posted call.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"
#include "sound/SoundManager.h"

struct SoundEnvironmentProbe;

class SoundEmitter : public RefCountedObject {
public:
    // Modes in which a position update moves the sound.
    static constexpr uint32_t kModePositional = 1;
    static constexpr uint32_t kModePositionalLooped = 3;

    explicit SoundEmitter(uint32_t subKind) : m_subKind(subKind) {}
    ~SoundEmitter() override;

    // The sound the emitter plays (no slot: none).
    SoundHandle& GetSoundHandle() { return m_handle; }
    const SoundHandle& GetSoundHandle() const { return m_handle; }
    bool HasSoundHandle() const { return m_handle.IsSet(); }
    bool IsPlaying() const;

    // Sets or clears the pause flag and sends the sound volume 0 or the emitter's own volume.
    void SetPaused(bool paused, float fadeSeconds = 0.0f);
    bool IsPaused() const { return m_paused; }
    float GetEffectiveVolume() const { return m_paused ? 0.0f : m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    uint32_t GetMode() const { return m_mode; }
    void SetMode(uint32_t mode) { m_mode = mode; }

    // The place the director gives a new emitter; nothing without a sector node.
    void PlaceInitially(const WorldPosition& position)
    {
        if (position.sector != nullptr) {
            m_position = position;
        }
    }
    // Moves the sound to an absolute point (modes 1 and 3), then refreshes its own probe with the
    // area value, or its occlusion when it has none; clears the moved flag.
    void SetPosition(const Vector3& point, uint32_t areaValue);
    // SetPosition with the position's absolute point; nothing without a sector node or a sound.
    void SetWorldPosition(const WorldPosition& position, uint32_t areaValue);
    const WorldPosition& GetWorldPosition() const { return m_position; }
    const Vector3& GetPoint() const { return m_point; }
    uint32_t GetPlacementCount() const { return m_placements; }

    // Marked when its owner jumped: the next update places it and recomputes its occlusion.
    void MarkMoved() { m_moved = true; }
    bool IsMoved() const { return m_moved; }

    // A shared probe is used instead of the emitter's own (null: none shared).
    void SetSharedProbe(SoundEnvironmentProbe* probe) { m_sharedProbe = probe; }
    SoundEnvironmentProbe* GetSharedProbe() const { return m_sharedProbe; }
    bool HasOwnProbe() const { return m_ownProbe; }
    void SetOwnProbe(bool on) { m_ownProbe = on; }
    // Its own probe sampled again with the area value.
    void RefreshProbe(uint32_t areaValue);
    // Occlusion of the sound against the listener within its range (gain with a 0.5 s fade).
    void UpdateOcclusion() { ++m_occlusionUpdates; }
    uint32_t GetProbeRefreshCount() const { return m_probeRefreshes; }
    uint32_t GetOcclusionUpdateCount() const { return m_occlusionUpdates; }
    uint32_t GetLastAreaValue() const { return m_areaValue; }
    uint32_t GetSubKind() const { return m_subKind; }

private:
    WorldPosition m_position;
    Vector3 m_point;
    SoundHandle m_handle;
    SoundEnvironmentProbe* m_sharedProbe = nullptr;
    uint32_t m_subKind;
    uint32_t m_mode = kModePositional;
    uint32_t m_areaValue = 0;
    uint32_t m_placements = 0;
    uint32_t m_probeRefreshes = 0;
    uint32_t m_occlusionUpdates = 0;
    float m_volume = 1.0f;
    bool m_paused = false;
    bool m_moved = false;
    bool m_ownProbe = false;
};
