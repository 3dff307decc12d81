#pragma once
// BehaviourModuleComponent (component type 35): the behaviour modules a character runs, in the
// order they were pushed (the last is the top one), each an id with its flags. Characters ask
// whether a module is present or active; a return to idle drops the modules that ask for it.
// Made with the entity; main thread.
#include <cstdint>

#include "entity/core/Component.h"

class BehaviourModuleComponent final : public TypedComponent<BehaviourModuleComponent> {
public:
    static constexpr uint32_t kMaxModules = 8;
    // Module flag bits.
    static constexpr uint32_t kDropOnIdle = 1u << 0;
    static constexpr uint32_t kTopStep = 1u << 1;

    // False when the list is full.
    bool PushModule(uint32_t id, uint32_t moduleFlags);
    bool HasModule(uint32_t id) const;
    bool HasActiveModule() const { return m_count != 0; }
    // The top module's id; 0 without modules.
    uint32_t GetTopModuleId() const { return m_count != 0 ? m_ids[m_count - 1] : 0; }
    bool GetTopModuleStepFlag() const { return m_count != 0 && (m_flags[m_count - 1] & kTopStep) != 0; }
    // Drops the modules that ask to end with a return to idle, keeping the order of the others.
    void OnReturnToIdle(bool instant);
    uint32_t GetModuleCount() const { return m_count; }

    // The lock-on state: override rows by slot (0: none), the target it is forced onto and its
    // flag word (bit 3: a forced target is set).
    struct LockOnState {
        static constexpr uint32_t kForcedTargetBit = 1u << 3;
        uint32_t overrideRows[2] = {};
        uint64_t forcedTarget = 0;
        uint32_t flags = 0;
    };
    LockOnState lockOn;
    // The component's own flag word; while any of bits 2 to 4 is set the character plays no idle
    // variant.
    static constexpr uint32_t kNoIdleVariantBits = (1u << 2) | (1u << 3) | (1u << 4);
    uint32_t flags = 0;

private:
    uint32_t m_ids[kMaxModules] = {};
    uint32_t m_flags[kMaxModules] = {};
    uint32_t m_count = 0;
};
