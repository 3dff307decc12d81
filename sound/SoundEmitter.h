#pragma once
// SoundEmitter: a positional sound source that entities move: its sound handle, mode, volume and
// pause state, whether it moved since it was last placed, and where it is. Reference counted;
// made by the SoundDirector, held by the components that own it. Main thread.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"

class SoundEmitter : public RefCountedObject {
public:
    explicit SoundEmitter(uint32_t subKind) : m_subKind(subKind) {}

    // The pause flag, and the volume the sound is given (0 while paused).
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    float GetEffectiveVolume() const { return m_paused ? 0.0f : m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    // Moves the emitter to the position; nothing without a sector node.
    void SetWorldPosition(const WorldPosition& position)
    {
        if (position.sector != nullptr) {
            m_position = position;
            m_moved = false;
        }
    }
    const WorldPosition& GetWorldPosition() const { return m_position; }
    uint32_t GetSubKind() const { return m_subKind; }

private:
    WorldPosition m_position;
    uint64_t m_soundHandle = 0;
    uint32_t m_subKind;
    uint32_t m_mode = 0;
    float m_volume = 1.0f;
    bool m_paused = false;
    bool m_moved = false;
};
