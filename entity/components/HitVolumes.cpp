#include "entity/components/HitVolumes.h"

#include <cstring>

#include "physics/AttachedCollisionObject.h"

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

void HitVolumeGroup::SetMaskBit(bool on, uint32_t bit)
{
    if (bit >= 8) {
        return;
    }
    const bool wasOn = mask == kAllSwitchesOn;
    mask = on ? (mask | (1u << bit)) : (mask & ~(1u << bit));
    const bool nowOn = mask == kAllSwitchesOn;
    if (nowOn == wasOn || head.next == nullptr) {
        return;
    }
    for (HitVolumeListNode* node = head.next; node != &head; node = node->next) {
        // The node is the first member of its link.
        AttachedCollisionObject* volume = reinterpret_cast<HitVolumeLink*>(node)->volume;
        if (volume != nullptr) {
            volume->SetLayerEnabled(0, nowOn);
        }
    }
}

bool SameHitVolumeKey(const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

HitVolumeGroup* FindHitVolumeGroup(HitVolumeGroup* groups, uint64_t count, const char* key)
{
    for (uint64_t i = 0; i < count; ++i) {
        if (SameHitVolumeKey(groups[i].key, key)) {
            return &groups[i];
        }
    }
    return nullptr;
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
