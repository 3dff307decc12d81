#pragma once
// TimelineItem and TimelineItemList: the items of one timeline, in the order the timeline
// lists them. Each item points at its data record, whose first 32-bit word is the item's type
// id; clips add their place on the timeline (start frame and length, 30 frames a second). The
// list owns neither the items nor their data. Main thread, or the thread that plays the
// timeline.
#include <cstdint>
#include <vector>

class TimelineItem {
public:
    explicit TimelineItem(const void* data) : m_data(data) {}
    virtual ~TimelineItem() = default;

    const void* Data() const { return m_data; }
    // The first word of the data record; 0 without data.
    uint32_t TypeId() const;

    // A clip's start frame and length in frames; 0 for items that are not clips.
    virtual float StartFrame() const { return 0.0f; }
    virtual float LengthFrames() const { return 0.0f; }
    // The attack sub-object of an attack clip, or null.
    virtual void* AttackObject() { return nullptr; }

private:
    const void* m_data;
};

class TimelineItemList {
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    virtual ~TimelineItemList() = default;

    // Appends an item made for this timeline.
    void Append(TimelineItem* item) { m_items.push_back(item); }

    virtual uint32_t Count() const { return static_cast<uint32_t>(m_items.size()); }
    // The n-th (0-based) item of the type, in list order; null when there are fewer.
    virtual TimelineItem* FindNthOfType(uint32_t type, uint32_t n) const;
    // The item at the index; null for a negative index (the caller passes an index below Count).
    virtual TimelineItem* GetAt(int32_t index) const;
    // The index of the item, kNotFound when it is not listed.
    virtual uint32_t IndexOf(const TimelineItem* item) const;

private:
    std::vector<TimelineItem*> m_items;
};

// Attack clip types.
constexpr uint32_t kAttackClipType = 1002;
constexpr uint32_t kAlternateAttackClipType = 1064;

// The attack sub-object of the attack clip that covers `seconds`: for each type the first clip
// whose end is at or after the time (at 0 or before, the first clip of each type); the type
// 1002 clip wins unless a 1064 clip starts earlier. Null without either.
void* FindActiveAttackClip(const TimelineItemList& list, float seconds);
