#pragma once
// CooldownList: a fixed pool of 32 named timers that keep abilities and actions blocked for a
// while after use. Gameplay code starts a cooldown under an id with a duration in seconds, asks
// whether the id is ready again or how long remains, cancels one or clears them all; the owner
// (the player controller) advances the running timers every frame at the rate its modifiers
// give and lets the finished ones go.
//
// Embedded by value in its owner; main thread only. Entries are linked into two circular lists
// (running, in pool order, and free), so the object is neither copied nor moved.
#include <cstdint>

class CooldownList {
public:
    static constexpr uint32_t kEntryCount = 32;
    static constexpr uint32_t kModifierCount = 5;

    // Flag bits.
    static constexpr uint32_t kPaused = 1;    // the owner does not advance the timers
    static constexpr uint32_t kDisabled = 2;  // starts are ignored, every id answers ready

    struct Link {
        Link* previous;
        Link* next;
    };
    struct Entry {
        Link link;  // first: an entry is reached from its link
        int32_t id;
        float elapsed;   // seconds
        float duration;  // seconds
        uint8_t value;
    };
    struct RateModifier {
        int32_t percent;
        uint8_t active;
    };

    CooldownList();
    ~CooldownList() = default;
    CooldownList(const CooldownList&) = delete;
    CooldownList& operator=(const CooldownList&) = delete;

    // Starts or restarts the cooldown of the id. Ignored while disabled and for a duration that
    // is not above 0 (NaN included); dropped when all 32 entries are in use.
    void Start(int32_t id, float duration, uint8_t value = 0);
    // Removes the first running cooldown of the id.
    void Cancel(int32_t id);
    // Removes every cooldown.
    void Clear();
    // True while disabled, when the id is not cooling down, or when its time has run out.
    bool IsReady(int32_t id) const;
    // Seconds left, never below 0; 0 for an id that is not running.
    float GetRemaining(int32_t id) const;
    // A zeroed entry moved from the free list into the running list at its pool position, or
    // null when every entry is in use.
    Entry* AllocateEntry();

    // Percent rate at which the timers advance: 100 plus (percent - 100) of each active modifier.
    int32_t GetRate() const;
    // Advances every running cooldown by `seconds` at GetRate() unless paused, and frees the
    // cooldowns that reached their duration.
    void Advance(float seconds);

    void SetModifier(uint32_t index, int32_t percent, bool active);
    const RateModifier& Modifier(uint32_t index) const { return m_modifiers[index]; }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }

    uint32_t RunningCount() const;
    // The running cooldown of the id, or null.
    const Entry* Find(int32_t id) const;
    // Calls fn(const Entry&) for each running cooldown in list order.
    template <class Fn>
    void ForEachRunning(Fn&& fn) const
    {
        for (const Link* link = m_running.next; link != &m_running; link = link->next) {
            fn(*EntryOf(link));
        }
    }

private:
    static Entry* EntryOf(Link* link) { return reinterpret_cast<Entry*>(link); }
    static const Entry* EntryOf(const Link* link) { return reinterpret_cast<const Entry*>(link); }
    static void Unlink(Link* link);
    static void InsertBefore(Link* link, Link* position);
    Entry* FindRunning(int32_t id);
    void Release(Entry* entry);

    Entry m_entries[kEntryCount];
    Link m_running;
    Link m_free;
    RateModifier m_modifiers[kModifierCount];
    uint32_t m_flags = 0;
};
