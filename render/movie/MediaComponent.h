#pragma once
// MediaComponent: the base of the movie sources and of the group that drives them together.
// The base only keeps the state (0 idle, 1 opening, 2 ready, 3 playing, 4 paused, 5 stopped);
// sources override what their media needs.
#include <cstdint>

#include "platform/core/Result.h"

class MediaComponent {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kReady = 2;
    static constexpr int32_t kPlaying = 3;
    static constexpr int32_t kPaused = 4;
    static constexpr int32_t kStopped = 5;

    virtual ~MediaComponent() = default;

    virtual Result Update(double) { return 0; }
    virtual Result Open() { m_state = kOpening; return 0; }
    virtual Result Close() { m_state = kStopped; return 0; }
    virtual Result Start() { m_state = kPlaying; return 0; }
    virtual Result StartAt(double) { m_state = kPlaying; return 0; }
    virtual Result Stop() { m_state = kStopped; return 0; }
    virtual Result Pause() { m_state = kPaused; return 0; }
    virtual Result Resume() { m_state = kPlaying; return 0; }
    virtual Result SeekToClock(int64_t) { return 0; }
    virtual Result Seek(double) { return 0; }
    virtual bool IsIdle() const { return m_state == kIdle; }
    virtual bool IsOpening() const { return m_state == kOpening; }
    virtual bool IsReady() const { return m_state == kReady; }
    virtual bool IsPlaying() const { return m_state == kPlaying; }
    virtual bool IsPaused() const { return m_state == kPaused; }
    virtual bool IsStopped() const { return m_state == kStopped; }
    bool IsActive() const { return IsPlaying() || IsPaused(); }
    // Neither idle nor stopped.
    bool IsOpen() const { return !IsIdle() && !IsStopped(); }

    int32_t GetState() const { return m_state; }

protected:
    int32_t m_state = kIdle;
};
