#pragma once
// SoundLoopSet: a character's looping sounds: the character's sound-emitter component and its
// animation component, four pairs of sound handles and one more handle. The character
// component owns it, gives it its step every frame, stops it when the character goes quiet or
// shuts down; destroying it releases every handle it still holds. Main thread.
#include <cstdint>

#include "sound/SoundManager.h"

class SoundLoopSet {
public:
    static constexpr uint32_t kPairCount = 4;
    static constexpr uint32_t kHandleCount = kPairCount * 2 + 1;

    SoundLoopSet() = default;
    SoundLoopSet(const SoundLoopSet&) = delete;
    SoundLoopSet& operator=(const SoundLoopSet&) = delete;
    ~SoundLoopSet() { ReleaseAll(); }

    void* soundComponent = nullptr;
    void* animation = nullptr;

    // Handle i (pairs first, then the single one); null past the end.
    SoundHandle* GetHandle(uint32_t i) { return i < kHandleCount ? &m_handles[i] : nullptr; }
    uint32_t GetHeldCount() const;
    // The frame's step: a loop whose sound no longer plays (stopped, or its slot given up by the
    // manager) is let go. Paused loops are kept.
    void Update();
    // Ends every loop and lets go of its handle.
    void Stop();
    // A voice of the character from its voice bank (counted until the voice player comes; the
    // last request is kept).
    void PlayVoice(uint32_t soundId, const void* bank)
    {
        lastVoiceId = soundId;
        lastVoiceBank = bank;
        ++voiceCount;
    }
    uint32_t lastVoiceId = 0;
    const void* lastVoiceBank = nullptr;
    uint32_t voiceCount = 0;

private:
    void ReleaseAll();

    SoundHandle m_handles[kHandleCount];
};
