#pragma once
// The game's sound manager. This is the least the platform needs of it: the singleton, whether
// its engine runs, the enabled switch, the per-frame update, the master volume, and the handle
// operations the pad vibration player uses. No sound engine exists yet, so the engine never
// runs, no cue is known and the vibration channels cannot be read. Main thread only.
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <cstdint>

constexpr Result kResultSoundHandleInUse = ResultCode(0x9606000f);
constexpr Result kResultSoundNullHandle = ResultCode(0x96060010);
constexpr Result kResultSoundDisabled = ResultCode(0x9606001d);
constexpr Result kResultSoundUnknownCue = ResultCode(0x96060021);

// A playing-sound slot of the manager; -1 when the handle holds none.
struct SoundHandle {
    int32_t slot = -1;
    bool IsSet() const { return slot >= 0; }
};

class SoundManager : public PlatformSingleton<SoundManager> {
public:
    bool IsEngineRunning() const { return m_engineRunning; }
    bool IsEnabled() const { return !m_disabled; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    void Update() { ++m_updates; }
    void Shutdown() { m_engineRunning = false; }
    // Set by the sound start-up once the engine runs (tests set it themselves).
    void SetEngineRunning(bool running) { m_engineRunning = running; }
    uint64_t UpdateCount() const { return m_updates; }

    float GetMasterVolume() const { return m_masterVolume; }
    void SetMasterVolume(float volume, float /*fadeSeconds*/) { m_masterVolume = volume; }

    // Prepares `handle` for the sound of a cue name.
    Result PrepareSound(SoundHandle* handle, const char* cue);
    Result PlaySound(SoundHandle* handle, int32_t soundIndex, float volume, float fadeSeconds, float startSeconds);
    Result StopSound(SoundHandle* handle, float fadeSeconds);
    // Stops and releases the slot and clears the handle.
    Result ReleaseSound(SoundHandle* handle);
    bool IsSoundFinished(const SoundHandle& handle) const;
    Result SeekSound(SoundHandle* handle, float seconds);
    Result SetVolume(SoundHandle* handle, float volume, float fadeSeconds);
    // The engine's output levels (0..255) of its two vibration channels; false without an
    // engine.
    bool GetVibrationLevels(uint8_t* first, uint8_t* second) const;

private:
    friend class PlatformSingleton<SoundManager>;
    SoundManager() = default;
    Result CheckHandle(const SoundHandle* handle) const;

    bool m_engineRunning = false;
    bool m_disabled = false;
    uint64_t m_updates = 0;
    float m_masterVolume = 1.0f;
};
