#pragma once
// ModelSetTimelinePlayer: plays one timeline record of a model set: a timeline instance bound
// to the record through the character-effect clip family, the value given at Bind and a 32-bit
// field that its owner keeps. Made per timeline record by the model-set build; destroying it
// unbinds its timeline. Used on the entity's update thread.
#include <cstdint>

#include "story/TimelineInstance.h"

class ModelSetTimelinePlayer {
public:
    ModelSetTimelinePlayer() = default;
    virtual ~ModelSetTimelinePlayer() = default;
    ModelSetTimelinePlayer(const ModelSetTimelinePlayer&) = delete;
    ModelSetTimelinePlayer& operator=(const ModelSetTimelinePlayer&) = delete;

    virtual uint32_t GetOwnerField() const { return ownerField; }
    virtual uint64_t GetValue() const { return m_value; }

    // Binds the timeline instance to the record through the character-effect clip context and
    // keeps the value; the bind's answer (false: not bound).
    bool Bind(const uint8_t* timelineRecord, uint64_t value);
    // Runs the timeline to its end frame at once; a looping timeline whose start and end
    // differ then starts again from the beginning.
    void Finish();

    bool IsBound() const { return m_bound; }
    TimelineInstance& GetTimeline() { return m_timeline; }
    uint32_t ownerField = 0;

private:
    TimelineInstance m_timeline;
    uint64_t m_value = 0;
    bool m_bound = false;
};
