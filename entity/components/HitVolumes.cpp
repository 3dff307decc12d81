#include "entity/components/HitVolumes.h"

void HitVolumeListNode::InsertBefore(HitVolumeListNode* position)
{
    next = position;
    previous = position->previous;
    position->previous->next = this;
    position->previous = this;
}

void HitVolumeListNode::Unlink()
{
    if (next != nullptr && previous != nullptr) {
        previous->next = next;
        next->previous = previous;
    }
    MakeEmpty();
}

PushMergeGroups::Group* PushMergeGroups::FindOrAdd(uint64_t bodyKey, EntityId otherId)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (groups[i].bodyKey == bodyKey) {
            return &groups[i];
        }
    }
    if (count >= kMaxGroups) {
        return nullptr;
    }
    Group& group = groups[count++];
    group = Group{};
    group.bodyKey = bodyKey;
    group.otherId = otherId;
    return &group;
}

Vector3 PushMergeGroups::ResolveSelf() const
{
    PushAccumulator total;
    for (uint32_t i = 0; i < count; ++i) {
        total.Add(groups[i].self.Resolve());
    }
    return total.Resolve();
}
