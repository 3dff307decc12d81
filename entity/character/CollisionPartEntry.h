#pragma once
// CollisionPartEntry: one collision body of a character's attached objects (hurt, guard, aim or
// special part) as its combat component switches it. Seven independent hide reasons switch the
// body's collision layer 0, so that unrelated systems (entity state, timelines, scripts,
// restrictions, stances, presentation) can each hide a part without undoing one another; a
// forced entry keeps its body enabled whatever the reasons. Entries are stored inline in the
// combat component's part lists, which the attached-object builder fills; main thread.
#include <cstdint>

class AttachedCollisionObject;
struct DataRow;

struct CollisionPartEntry {
    // Kinds.
    static constexpr uint32_t kStance = 2;
    static constexpr uint32_t kToggle = 3;
    static constexpr uint32_t kNamedAlternative = 4;
    static constexpr uint32_t kStomp = 5;
    static constexpr uint32_t kAim = 7;
    // Hide reasons (bits 0 to 6 of `hideReasons`).
    static constexpr uint32_t kReasonStanceNotSelected = 0;
    static constexpr uint32_t kReasonNamedSwitch = 1;
    static constexpr uint32_t kReasonPresentation = 2;
    static constexpr uint32_t kReasonHidden = 3;
    static constexpr uint32_t kReasonStateBit1 = 4;
    static constexpr uint32_t kReasonRestriction23 = 5;
    static constexpr uint32_t kReasonBodySwitch = 6;
    static constexpr uint32_t kReasonCount = 7;
    // Owner kind a part's body is told its entry by.
    static constexpr int32_t kOwnerKind = 13;

    AttachedCollisionObject* object = nullptr;  // not owned
    const DataRow* row = nullptr;               // data table 282, stance parts only
    const char* name = nullptr;
    uint32_t kind = kStance;
    uint32_t hideReasons = 0;
    float valueA = 0.0f;
    float valueB = 0.0f;  // aim parts: the half-angle in radians
    uint32_t variant = 0;
    uint32_t polarity = 0;  // 1 or 2 for the presentation switch
    uint32_t aimValues[2] = {};
    uint8_t forced = 0;

    // Whether the body may be in the collision layer: no reason set, or forced.
    bool IsEnabled() const { return hideReasons == 0 || forced != 0; }
};

// Fills the entry for an object's body (a stance part until told otherwise) and tells the body
// that this entry owns it.
void InitPartEntry(CollisionPartEntry& entry, AttachedCollisionObject* object, const char* name, float valueA, float valueB);
// The entry takes row `rowId` of data table 282 (none without the table).
void SetPartRow(CollisionPartEntry& entry, uint32_t rowId);
// Sets or clears one hide reason (above 6 ends the program: a programming error); the body's
// layer 0 then follows IsEnabled, and its always-active option follows the forced byte.
void SetHideReason(CollisionPartEntry& entry, uint32_t reason, bool on);

// A part list of the combat component: up to N entries stored inline.
template <uint32_t N>
struct CollisionPartList {
    static constexpr uint32_t kCapacity = N;
    CollisionPartEntry entries[N];
    uint64_t count = 0;

    // The next free entry (zeroed), or null when the list is full.
    CollisionPartEntry* Append()
    {
        if (count == N) {
            return nullptr;
        }
        entries[count] = CollisionPartEntry();
        return &entries[count++];
    }
    CollisionPartEntry* begin() { return entries; }
    CollisionPartEntry* end() { return entries + count; }
};
