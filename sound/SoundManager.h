#pragma once
// The game's sound manager. This is the least the platform and the movies need of it: the
// singleton, whether its engine runs, the enabled switch, the per-frame update, the master
// volume, the handle operations of the pad vibration player and the sound streams of movies.
// No sound engine exists yet, so the engine never runs, no cue is known and the vibration
// channels cannot be read; a stream is a slot that keeps its play state (loaded at once, with
// nothing to decode: it plays silently). It owns the sound environment of positional sounds
// while it exists. Main thread only.
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"
#include "sound/SoundEnvironment.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // Stops the engine and gives every stream slot up.
    void Shutdown();
    // Set by the sound start-up once the engine runs (tests set it themselves).
    void SetEngineRunning(bool running) { m_engineRunning = running; }
    uint64_t UpdateCount() const { return m_updates; }

    float GetMasterVolume() const { return m_masterVolume; }
    void SetMasterVolume(float volume, float /*fadeSeconds*/) { m_masterVolume = volume; }

    // Prepares `handle` for the sound of a cue name.
    Result PrepareSound(SoundHandle* handle, const char* cue);
    // Makes a stream slot for the sound file at `path` in `handle` (0x96060021 for no path).
    Result CreateStream(SoundHandle* handle, const char* path);
    Result PlaySound(SoundHandle* handle, int32_t soundIndex, float volume, float fadeSeconds, float startSeconds);
    Result StopSound(SoundHandle* handle, float fadeSeconds);
    // Stops and releases the slot and clears the handle.
    Result ReleaseSound(SoundHandle* handle);
    bool IsSoundFinished(const SoundHandle& handle) const;
    Result SeekSound(SoundHandle* handle, float seconds);
    Result SetVolume(SoundHandle* handle, float volume, float fadeSeconds);
    Result PauseSound(SoundHandle* handle, float fadeSeconds);
    Result ResumeSound(SoundHandle* handle, float fadeSeconds);
    // Stream state tests; false for a handle without a slot.
    bool IsStreamLoaded(const SoundHandle& handle) const;
    bool IsSoundPlaying(const SoundHandle& handle) const;
    bool IsSoundPaused(const SoundHandle& handle) const;
    // True once the manager has given the handle's slot up (its shutdown releases every slot);
    // the handle's owner still calls ReleaseSound.
    bool IsSoundReleased(const SoundHandle& handle) const;
    float GetSoundPosition(const SoundHandle& handle) const;
    // True when the handle holds no slot, or its sound is not playing (stopped, never started or
    // given up).
    bool IsSoundStopped(const SoundHandle& handle) const;
    // The volume last given to the handle's sound (1.0 at first; 0 without a slot).
    float GetSoundVolume(const SoundHandle& handle) const;
    // The sound data's greatest audible distance (0 without a slot or before it is known); the
    // sound's loader sets it.
    float GetMaxAudibleDistance(const SoundHandle& handle) const;
    void SetMaxAudibleDistance(const SoundHandle& handle, float distance);
    // The engine's output levels (0..255) of its two vibration channels; false without an
    // engine.
    bool GetVibrationLevels(uint8_t* first, uint8_t* second) const;

private:
    friend class PlatformSingleton<SoundManager>;
    // The sound environment lives with the manager: g_soundEnvironment names it from here on.
    SoundManager();
    ~SoundManager();
    Result CheckHandle(const SoundHandle* handle) const;
    // The checks of a handle about to be filled: enabled, given, not in use.
    Result CheckFreeHandle(const SoundHandle* handle) const;
    struct StreamSlot {
        std::string path;
        float position = 0.0f;
        float volume = 1.0f;
        float maxDistance = 0.0f;
        bool playing = false;
        bool paused = false;
        bool released = false;
    };
    StreamSlot* SlotOf(const SoundHandle* handle);
    const StreamSlot* SlotOf(const SoundHandle& handle) const;

    SoundEnvironment m_environment;
    bool m_engineRunning = false;
    bool m_disabled = false;
    uint64_t m_updates = 0;
    float m_masterVolume = 1.0f;
    // Slots are not reused, so a handle never reaches a later stream; a released slot keeps
    // only its flags.
    std::vector<StreamSlot> m_streams;
};
