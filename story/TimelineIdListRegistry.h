#pragma once
// TimelineIdListRegistry: the registry of the characters' timeline lists: reference-counted id
// lists and, per world, the map timeline folder that world uses: its map and section numbers and
// the (character number, timeline set number) pairs that have a map timeline list there. So far
// the map entries hold only what the map side registers; the id lists come with the timeline
// subsystem. One instance, created by the world-system builder and reached through
// g_timelineIdListRegistry from then until the builder's destroy pass; its world-system
// operations do nothing yet. Filled on the main thread; read by entity creation.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "game/world/WorldObject.h"

class TimelineIdListRegistry : public WorldObject<TimelineIdListRegistry> {
public:
    struct MapEntry {
        uint32_t mapNumber = 0;
        uint32_t sectionNumber = 0;
        // True when a timeline list exists for the character number and timeline set number.
        bool Lists(uint16_t characterNumber, uint16_t timelineSetNumber) const
        {
            return timelines.count(Pair(characterNumber, timelineSetNumber)) != 0;
        }
        std::unordered_set<uint32_t> timelines;
    };

    TimelineIdListRegistry() = default;
    ~TimelineIdListRegistry() override;

    // The entry of a world (made empty when new) with its map and section numbers.
    MapEntry& SetMapEntry(uint32_t worldIndex, uint32_t mapNumber, uint32_t sectionNumber);
    // Marks a timeline list for the pair in the world's entry; false when the world has none.
    bool AddTimeline(uint32_t worldIndex, uint16_t characterNumber, uint16_t timelineSetNumber);
    void RemoveMapEntry(uint32_t worldIndex) { m_mapEntries.erase(worldIndex); }
    // The world's entry, or null.
    const MapEntry* FindMapEntry(uint32_t worldIndex) const;

private:
    static uint32_t Pair(uint16_t characterNumber, uint16_t timelineSetNumber)
    {
        return (uint32_t{characterNumber} << 16) | timelineSetNumber;
    }
    std::unordered_map<uint32_t, MapEntry> m_mapEntries;
};

extern TimelineIdListRegistry* g_timelineIdListRegistry;
