#pragma once
// The records of a character's hit volumes and of the contacts and pushes they give each frame:
// the registered volume links and their named groups, the contacts one volume found, and the
// pushes this character hands to another. Plain records held in fixed arrays of the character
// component; no allocation.
#include <cstdint>

#include "entity/components/PushAccumulator.h"
#include "entity/core/EntityId.h"
#include "platform/core/Vector3.h"

class AttachedCollisionObject;

// A node of a group's list of volume links (a lone node points at itself).
struct HitVolumeListNode {
    HitVolumeListNode* next = nullptr;
    HitVolumeListNode* previous = nullptr;

    void MakeEmpty() { next = previous = this; }
    bool IsEmpty() const { return next == this; }
    void InsertBefore(HitVolumeListNode* position);
    void Unlink();
};

// One registered volume. The link holds a reference to the volume while it is registered.
struct HitVolumeLink {
    HitVolumeListNode node;
    AttachedCollisionObject* volume = nullptr;
    float radius = 0.0f;           // a pushing sphere's radius (0: not a sphere)
    float alternateRadius = -1.0f; // the radius while the animation is in its alternate mode (< 0: none)
};

// The volumes registered under one name (the key), with an 8-bit switch mask.
struct HitVolumeGroup {
    static constexpr uint32_t kAllSwitchesOn = 255;

    HitVolumeListNode head;
    const char* key = nullptr;
    uint32_t mask = kAllSwitchesOn;
    uint32_t value = 0;
    EntityId ownerId = 0;
    // Non-zero: the group's shapes are triggers (armed and disarmed rather than switched).
    uint32_t triggerForm = 0;
    uint8_t state = 0;
    uint8_t inactive = 0;

    // Sets or clears switch `bit` (0 to 7; others change nothing). The group's volumes collide
    // (layer 0) only while every switch is on: when the mask becomes or stops being 255, every
    // volume linked in the group follows.
    void SetMaskBit(bool on, uint32_t bit);
};

// Keys are names: the same text, or two equal texts.
bool SameHitVolumeKey(const char* a, const char* b);
// The group of `key` among the first `count` groups, or null.
HitVolumeGroup* FindHitVolumeGroup(HitVolumeGroup* groups, uint64_t count, const char* key);

// What the creator of a volume says about it, as a body-shape record's sub-entry holds it.
struct HitVolumeDescription {
    int32_t type = 0;
    int32_t kind = 0;
    uint32_t word8 = 0;
    uint32_t value12 = 0;
    uint8_t layerOn = 0;
    uint8_t hasAlternateRadius = 0;
    uint8_t padding[2] = {};
    float alternateRadius = 0.0f;
    uint8_t byte24 = 0;
};

// One touched body: the push that gets this character's volume out of it (horizontal).
struct VolumeContact {
    uint64_t bodyKey = 0;     // contacts with one key merge
    Vector3 push;
    EntityId otherId = 0;     // 0: world geometry
    uint8_t valid = 0;
    uint8_t characterContact = 0;  // the other is a character whose push ratios were found
};

// The contacts of one volume in one frame; holds a reference to the volume until consumed.
struct VolumeContactSet {
    static constexpr uint32_t kMaxContacts = 8;
    AttachedCollisionObject* volume = nullptr;
    uint64_t contactCount = 0;
    VolumeContact contacts[kMaxContacts];
};

// The push this character gives one other character this frame.
struct PushRecord {
    PushAccumulator push;
    EntityId otherId = 0;
};

// Groups contacts by touched body within one computation (at most 8 bodies).
struct PushMergeGroups {
    static constexpr uint32_t kMaxGroups = 8;
    struct Group {
        uint64_t bodyKey = 0;
        EntityId otherId = 0;
        PushAccumulator self;
        PushAccumulator other;
    } groups[kMaxGroups];
    uint32_t count = 0;

    // The group of the key, a new one while fewer than 8 exist, else null.
    Group* FindOrAdd(uint64_t bodyKey, EntityId otherId);
    // The merged self pushes of every group, in group order.
    Vector3 ResolveSelf() const;
};
