#pragma once
// The shared small routines of the character components around attack volumes: dropping a held
// reference, and the combat component's list of its own live attacks (a circular doubly linked
// list of nodes behind a head node, each node holding one reference). Main thread, except
// ReleaseAttackVolumeRef, which job workers may call.
#include <cstdint>

class AttackVolume;

// Drops the reference (nothing for null) and nulls the caller's pointer in every case. Returns
// the count as it was before the release, or 0.
int32_t ReleaseAttackVolumeRef(AttackVolume*& reference);

class AttackList {
public:
    static constexpr uint32_t kMaxSize = 0x0FFFFFFF;

    AttackList();
    ~AttackList();
    AttackList(const AttackList&) = delete;
    AttackList& operator=(const AttackList&) = delete;

    // Appends a reference to the volume (one is taken); false when memory lacks. Appending to a
    // list at its maximum size is a programming error that ends the program ("list too long").
    bool Append(AttackVolume* volume);
    // Unlinks the volume's node and releases its reference; false when the volume is not listed.
    bool Remove(AttackVolume* volume);
    bool Contains(const AttackVolume* volume) const;
    // Resets each volume's per-target count, releases it and empties the list (the head stays).
    void ReleaseAll();
    uint32_t GetCount() const { return m_count; }

private:
    friend void DestroyHitList(AttackList& list);
    struct Node {
        Node* next;
        Node* previous;
        AttackVolume* volume;
    };
    Node* Find(const AttackVolume* volume) const;
    Node* m_head;
    uint32_t m_count = 0;
};

// Cuts the circle at the head, releases and frees every node, then frees the head.
void DestroyHitList(AttackList& list);
