#pragma once
// TimelineInstance: one playing copy of a timeline record: the clips the record lists, each
// with its type, start frame and length in frames (30 per second), and the clock that runs
// them. Bind builds the clips through a timeline family's context; AdvanceTime moves the clock
// and starts each clip when the clock reaches its start frame and ends it at its end. What a
// clip does is its factory's. Owned by its player; main thread.
#include <cstdint>
#include <vector>

class TimelineTypeContext;

class TimelineInstance {
public:
    static constexpr double kFramesPerSecond = 30.0;
    // The timeline record: clip records' offset (from the record) and count.
    static constexpr uint32_t kRecordSize = 36;
    static constexpr uint32_t kClipRecordSize = 32;

    struct Clip {
        int32_t type = 0;
        int32_t startFrame = 0;
        int32_t lengthFrames = 0;
        bool started = false;
        bool running = false;
        uint32_t starts = 0;
        uint32_t ends = 0;
    };

    TimelineInstance() = default;
    ~TimelineInstance() { Reset(); }
    TimelineInstance(const TimelineInstance&) = delete;
    TimelineInstance& operator=(const TimelineInstance&) = delete;

    // Builds the clips of the record through the context's clip factory; false (nothing kept)
    // without a record or without a clip factory. On success the clock is cleared.
    bool Bind(const uint8_t* record, TimelineTypeContext* context, uint64_t extra);
    // Moves the clock on (not back): a clip starts once the clock reaches its start frame and
    // ends once it reaches its end frame (both in the same call for a short clip).
    void AdvanceTime(double seconds);
    // Ends every running clip.
    void EndRunningClips();
    // The clock goes back to 0 and every clip may start again (running ones keep running until
    // ended).
    void ClearClock();
    // Ends the clips and forgets them and the record.
    void Reset();

    bool IsBound() const { return m_record != nullptr; }
    double GetTime() const { return m_time; }
    // The first start and the last end of the clips, in frames.
    int32_t GetStartFrame() const { return m_startFrame; }
    int32_t GetEndFrame() const { return m_endFrame; }
    // Whether the timeline starts again once it has run to its end (set by its owner).
    bool looping = false;
    uint64_t GetExtra() const { return m_extra; }
    const std::vector<Clip>& GetClips() const { return m_clips; }

private:
    const uint8_t* m_record = nullptr;
    std::vector<Clip> m_clips;
    double m_time = 0.0;
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    uint64_t m_extra = 0;
};
