#include "entity/core/ModelSetTimelinePlayer.h"

#include <algorithm>

#include "story/TimelineTypeContext.h"

bool ModelSetTimelinePlayer::Bind(const uint8_t* timelineRecord, uint64_t value)
{
    m_bound = m_timeline.Bind(timelineRecord, g_characterEffectTimelineContext, value);
    m_value = value;
    return m_bound;
}

void ModelSetTimelinePlayer::Finish()
{
    if (!m_bound) {
        return;
    }
    const double end = m_timeline.GetEndFrame() / TimelineInstance::kFramesPerSecond;
    m_timeline.AdvanceTime(std::max(end - m_timeline.GetTime(), 0.0));
    if (m_timeline.GetStartFrame() != m_timeline.GetEndFrame() && m_timeline.looping) {
        m_timeline.ClearClock();
        m_timeline.EndRunningClips();
        m_timeline.AdvanceTime(0.0);
    }
}
