#pragma once
// NavigationAgentComponent (type 19): an entity's agent in the navigation system. So far it keeps
// the agent's fifteen enable bits (all set when made) and whether they changed since the
// navigation system last read them; the navigation subsystem fills in the agent. Main thread.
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
    bool HasChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

private:
    uint32_t m_enableBits = kAllEnabled;
    bool m_changed = false;
};
