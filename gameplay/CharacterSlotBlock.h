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
    uint32_t option = 0;  // non-zero: this layer's blend time comes first
};

// What the block publishes to the look-at controller of the character's animation side: the
// combined mask and its blend time (-1: none), marked changed on every write.
struct LookAtInput {
    uint32_t mask = 0;
    float blendTime = -1.0f;
    uint8_t maskChanged = 0;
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
    // The look-at input of the animation side (null: none; then mask layers are not stored).
    LookAtInput* lookAtInput = nullptr;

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

    // Stores the layer (8 or more: nothing) and publishes the combined mask at once: bits 0 to 6
    // are allowed only when every layer allows them, bits 7 and 8 are switched on by any one
    // layer. Its blend time is that of the lowest layer with its option set, else of the highest
    // layer whose blend time is -1 or more, else -1. Nothing without a look-at input.
    void SetMaskLayer(uint32_t mask, uint32_t layer, float blendTime, uint32_t option);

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
