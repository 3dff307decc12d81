#pragma once
// SoundDirector: the game side of sound: music layers, menu music, emitters and sound-state
// requests. One instance, created by the world-system builder and reached through g_soundDirector
// from then until the builder's destroy pass. It makes the positional emitters of entities; with
// no sound system behind it yet it plays nothing. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"
#include "platform/scene/WorldPosition.h"
#include "sound/BgmPlayer.h"

class SoundEmitter;

class SoundDirector : public WorldObject<SoundDirector> {
public:
    SoundDirector() = default;
    ~SoundDirector() override;

    // A new emitter of the sub-kind at the position (one reference for the caller); null when
    // it cannot be allocated (0x96020000 reported).
    SoundEmitter* CreateEmitterAt(uint32_t subKind, const WorldPosition& position);
    // Plays a sound object at a position; false without a sound system or without a sound.
    bool PlaySoundAt(const void* sound, const WorldPosition& position, uint32_t flags, float volume, float parameter,
                     const void* parameters, uint32_t parameterCount);
    bool HasSoundSystem() const { return false; }
    // The last PlaySoundAt request and how many were made (kept for the sound system to come).
    struct PlayRequest {
        const void* sound = nullptr;
        WorldPosition position;
        float volume = 0.0f;
        float parameter = 0.0f;
    };
    const PlayRequest& GetLastPlayRequest() const { return m_lastPlay; }
    uint32_t GetPlayRequestCount() const { return m_playRequests; }
    // Plays the sound of that name at a position; false without a sound system or a name.
    bool PlaySoundNamed(const char* name, const WorldPosition& position, float volume)
    {
        (void)position, (void)volume;
        return name != nullptr && name[0] != '\0' && HasSoundSystem();
    }

    BgmPlayer& GetBgmPlayer() { return m_bgm; }
    // The music player is touched only while it is ready.
    bool IsBgmReady() const { return m_bgmReady; }
    void SetBgmReady(bool ready) { m_bgmReady = ready; }
    // Set while scripts hold music layer 7 off.
    bool IsLayer7Held() const { return m_layer7Held; }
    void SetLayer7Held(bool held) { m_layer7Held = held; }

private:
    BgmPlayer m_bgm;
    bool m_bgmReady = false;
    bool m_layer7Held = false;
    PlayRequest m_lastPlay;
    uint32_t m_playRequests = 0;
};

extern SoundDirector* g_soundDirector;
