#include "story/TimelineIdListRegistry.h"

TimelineIdListRegistry* g_timelineIdListRegistry = nullptr;

TimelineIdListRegistry::~TimelineIdListRegistry()
{
    g_timelineIdListRegistry = nullptr;
}

TimelineIdListRegistry::MapEntry& TimelineIdListRegistry::SetMapEntry(uint32_t worldIndex, uint32_t mapNumber,
                                                                     uint32_t sectionNumber)
{
    MapEntry& entry = m_mapEntries[worldIndex];
    entry.mapNumber = mapNumber;
    entry.sectionNumber = sectionNumber;
    return entry;
}

bool TimelineIdListRegistry::AddTimeline(uint32_t worldIndex, uint16_t characterNumber, uint16_t timelineSetNumber)
{
    const auto found = m_mapEntries.find(worldIndex);
    if (found == m_mapEntries.end()) {
        return false;
    }
    found->second.timelines.insert(Pair(characterNumber, timelineSetNumber));
    return true;
}

const TimelineIdListRegistry::MapEntry* TimelineIdListRegistry::FindMapEntry(uint32_t worldIndex) const
{
    const auto found = m_mapEntries.find(worldIndex);
    return found != m_mapEntries.end() ? &found->second : nullptr;
}
