#pragma once
// AccessPromptComponent (type 25): the access prompts an entity offers: a prompt list, eight
// prompt slots with an occupancy mask, and a few settings. Destroying it destroys every
// occupied slot and clears its bit. Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/core/Component.h"

// One shown prompt; filled in by the UI side.
class AccessPromptSlot {
public:
    virtual ~AccessPromptSlot() = default;
};

class AccessPromptComponent final : public TypedComponent<AccessPromptComponent> {
public:
    static constexpr uint32_t kSlotCount = 8;

    AccessPromptComponent() = default;
    ~AccessPromptComponent() override;

    // Takes ownership; an occupied slot's old prompt is destroyed.
    void SetSlot(uint32_t index, std::unique_ptr<AccessPromptSlot> slot);
    uint8_t GetOccupancy() const { return m_occupancy; }

    std::vector<uint32_t> prompts;
    uint32_t range = 100;
    uint8_t settings[64] = {};
    uint32_t values[3] = {0, 1, 0};
    // Seconds until the prompt may show again; counted down every frame while above 0.
    float countdown = 0.0f;
    // Takes `seconds` off a running countdown; what is left below the float epsilon becomes 0.
    void CountDown(float seconds);

private:
    std::unique_ptr<AccessPromptSlot> m_slots[kSlotCount];
    uint8_t m_occupancy = 0;
};
