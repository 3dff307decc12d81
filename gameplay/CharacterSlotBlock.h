#pragma once
// CharacterSlotBlock: a character's 16 action slots and 8 partial-mask layers (mask, blend time,
// option) with the components it links to. Kept by value in the character component. Main thread.
#include <cstdint>

class Entity;

struct CharacterSlot {
    void* first = nullptr;
    void* second = nullptr;
    uint64_t value = 0;
};

struct CharacterMaskLayer {
    uint32_t mask = 127;
    float blendTime = -100.0f;  // no blend asked
    uint32_t option = 0;
};

struct CharacterSlotBlock {
    static constexpr uint32_t kSlotCount = 16;
    static constexpr uint32_t kLayerCount = 8;

    CharacterSlot slots[kSlotCount];
    CharacterMaskLayer layers[kLayerCount];
    Entity* linkedEntity = nullptr;
    void* state = nullptr;
    void* attachment = nullptr;
    void* animation = nullptr;
    float partialMaskTimer = 0.0f;
    bool partialMaskOff = false;

    // The slot points at the object (slot 10: the point the character looks at). The block does
    // not own it: whoever assigns it assigns again every frame while it holds. Slots past 15
    // change nothing.
    void AssignSlot(uint32_t slot, void* object)
    {
        if (slot < kSlotCount) {
            slots[slot].first = object;
        }
    }
    // Clears the slot's references: 1 the first, 2 both.
    void ClearSlot(uint32_t slot, uint32_t which)
    {
        if (slot < kSlotCount) {
            slots[slot].first = nullptr;
            if (which >= 2) {
                slots[slot].second = nullptr;
            }
        }
    }

    // Switches the layer's partial mask off (or on) with the blend time and option (layers of 8
    // or more change nothing).
    void SetPartialMask(bool off, uint32_t layer, float blendTime, uint32_t option)
    {
        if (layer >= kLayerCount) {
            return;
        }
        partialMaskOff = off;
        layers[layer].blendTime = blendTime;
        layers[layer].option = option;
    }
};
