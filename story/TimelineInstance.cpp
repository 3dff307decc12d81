#include "story/TimelineInstance.h"

#include <algorithm>
#include <cstring>

#include "story/TimelineTypeContext.h"

namespace timeline_instance {

int32_t ReadInt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

}  // namespace timeline_instance

bool TimelineInstance::Bind(const uint8_t* record, TimelineTypeContext* context, uint64_t extra)
{
    using timeline_instance::ReadInt;
    Reset();
    if (record == nullptr || context == nullptr || context->ClipFactory() == nullptr) {
        return false;
    }
    const int32_t count = std::max(ReadInt(record + 8), 0);
    const uint8_t* clips = record + ReadInt(record + 4);
    m_clips.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* at = clips + size_t(i) * kClipRecordSize;
        Clip clip;
        clip.type = ReadInt(at + 8);
        clip.startFrame = ReadInt(at + 12);
        clip.lengthFrames = std::max(ReadInt(at + 16), 0);
        m_startFrame = i == 0 ? clip.startFrame : std::min(m_startFrame, clip.startFrame);
        m_endFrame = i == 0 ? clip.startFrame + clip.lengthFrames : std::max(m_endFrame, clip.startFrame + clip.lengthFrames);
        m_clips.push_back(clip);
    }
    m_record = record;
    m_extra = extra;
    m_time = 0.0;
    return true;
}

void TimelineInstance::AdvanceTime(double seconds)
{
    if (m_record == nullptr) {
        return;
    }
    m_time += std::max(seconds, 0.0);
    const double frame = m_time * kFramesPerSecond;
    for (Clip& clip : m_clips) {
        if (!clip.started && frame >= clip.startFrame) {
            clip.started = true;
            clip.running = true;
            ++clip.starts;
        }
        if (clip.running && frame >= double(clip.startFrame) + clip.lengthFrames) {
            clip.running = false;
            ++clip.ends;
        }
    }
}

void TimelineInstance::ClearClock()
{
    m_time = 0.0;
    for (Clip& clip : m_clips) {
        clip.started = false;
    }
}

void TimelineInstance::EndRunningClips()
{
    for (Clip& clip : m_clips) {
        if (clip.running) {
            clip.running = false;
            ++clip.ends;
        }
    }
}

void TimelineInstance::Reset()
{
    EndRunningClips();
    m_clips.clear();
    m_record = nullptr;
    m_time = 0.0;
    m_startFrame = 0;
    m_endFrame = 0;
}
