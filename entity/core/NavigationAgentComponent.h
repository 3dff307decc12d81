#pragma once
// NavigationAgentComponent (type 19): an entity's agent in the navigation system. So far it keeps
// the agent's fifteen enable bits (all set when made) and whether they changed since the
// navigation system last read them, and 32 slot bytes that scene marks write (0 none, 1 off,
// 2 on) with their own change flag; the navigation subsystem fills in the agent. Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class NavigationAgentComponent final : public TypedComponent<NavigationAgentComponent> {
public:
    static constexpr uint32_t kEnableBitCount = 15;
    static constexpr uint32_t kAllEnabled = (1u << kEnableBitCount) - 1;

    // Sets or clears enable bit `bit` (0 to 14; others are ignored); a change marks the agent.
    void SetAgentFlag(uint32_t bit, bool on)
    {
        if (bit >= kEnableBitCount) {
            return;
        }
        const uint32_t next = on ? (m_enableBits | (1u << bit)) : (m_enableBits & ~(1u << bit));
        if (next != m_enableBits) {
            m_enableBits = next;
            m_changed = true;
        }
    }
    uint32_t GetEnableBits() const { return m_enableBits; }

    // The agent's flag word; bit 21 follows an object's open or held state.
    static constexpr uint32_t kObjectStateFlag = 1u << 21;
    uint32_t flags = 0;
    bool HasChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

    static constexpr uint32_t kSlotCount = 32;
    static constexpr uint32_t kSlotsChanged = 0x10;
    // Sets slot byte `slot` (0 to 31); a change sets kSlotsChanged in the change flags.
    void SetSlotByte(uint32_t slot, uint8_t value)
    {
        if (slot < kSlotCount && m_slots[slot] != value) {
            m_slots[slot] = value;
            changeFlags |= kSlotsChanged;
        }
    }
    uint8_t GetSlotByte(uint32_t slot) const { return slot < kSlotCount ? m_slots[slot] : 0; }
    uint32_t changeFlags = 0;

private:
    uint32_t m_enableBits = kAllEnabled;
    bool m_changed = false;
    uint8_t m_slots[kSlotCount] = {};
};
