#include "story/TimelineFolderRegistry.h"

TimelineFolderRegistry* g_timelineFolderRegistry = nullptr;

TimelineFolderRegistry::MapEntry& TimelineFolderRegistry::SetMapEntry(uint32_t worldIndex, uint32_t mapNumber,
                                                                     uint32_t sectionNumber)
{
    MapEntry& entry = m_entries[worldIndex];
    entry.mapNumber = mapNumber;
    entry.sectionNumber = sectionNumber;
    return entry;
}

bool TimelineFolderRegistry::AddTimeline(uint32_t worldIndex, uint16_t characterNumber, uint16_t timelineSetNumber)
{
    const auto found = m_entries.find(worldIndex);
    if (found == m_entries.end()) {
        return false;
    }
    found->second.timelines.insert(Pair(characterNumber, timelineSetNumber));
    return true;
}

const TimelineFolderRegistry::MapEntry* TimelineFolderRegistry::FindMapEntry(uint32_t worldIndex) const
{
    const auto found = m_entries.find(worldIndex);
    return found != m_entries.end() ? &found->second : nullptr;
}
