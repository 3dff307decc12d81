#include "story/TimelineItemList.h"

#include <cstring>

uint32_t TimelineItem::TypeId() const
{
    uint32_t type = 0;
    if (m_data != nullptr)
        std::memcpy(&type, m_data, sizeof(type));
    return type;
}

TimelineItem* TimelineItemList::FindNthOfType(uint32_t type, uint32_t n) const
{
    uint32_t seen = 0;
    for (TimelineItem* item : m_items) {
        if (item->TypeId() != type)
            continue;
        if (seen++ == n)
            return item;
    }
    return nullptr;
}

TimelineItem* TimelineItemList::GetAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

uint32_t TimelineItemList::IndexOf(const TimelineItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item)
            return static_cast<uint32_t>(i);
    }
    return kNotFound;
}

namespace {

constexpr float kTimelineFramesPerSecond = 30.0f;

TimelineItem* FirstClipCovering(const TimelineItemList& list, uint32_t type, float seconds)
{
    for (uint32_t n = 0;; ++n) {
        TimelineItem* clip = list.FindNthOfType(type, n);
        if (clip == nullptr || seconds <= 0.0f)
            return clip;
        if ((clip->StartFrame() + clip->LengthFrames()) / kTimelineFramesPerSecond >= seconds)
            return clip;
    }
}

}  // namespace

void* FindActiveAttackClip(const TimelineItemList& list, float seconds)
{
    TimelineItem* attack = FirstClipCovering(list, kAttackClipType, seconds);
    TimelineItem* alternate = FirstClipCovering(list, kAlternateAttackClipType, seconds);
    if (attack != nullptr) {
        if (alternate != nullptr && alternate->StartFrame() / kTimelineFramesPerSecond <
                                        attack->StartFrame() / kTimelineFramesPerSecond)
            return alternate->AttackObject();
        return attack->AttackObject();
    }
    return alternate != nullptr ? alternate->AttackObject() : nullptr;
}
