#pragma once
// CharacterSlotBlock: what a character looks at. Sixteen prioritised look slots (0 lowest, 15
// highest), each holding up to two target points, and eight mask layers through which game code
// narrows or blocks the look; with the components it links to. Each frame the character has it
// publish the winning targets into the look-at input of its animation side; mask changes are
// published at once. Kept by value in the character component. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"

class Entity;
class TargetPoint;

// A look slot: target A (`first`) and target B (`second`), each a counted reference, the keep
// flag (a kept target counts although it is not usable) and bytes that travel with the slot.
struct CharacterSlot {
    TargetPoint* first = nullptr;
    TargetPoint* second = nullptr;
    uint8_t keep = 0;
    uint8_t bytes[7] = {};
};

struct CharacterMaskLayer {
    uint32_t mask = 127;
    float blendTime = -100.0f;  // no blend asked
    uint32_t option = 0;  // non-zero: this layer's blend time comes first
};

// What the block publishes to the look-at controller of the character's animation side: the
// two target points (absolute), the combined mask and its blend time (-1: none, marked changed
// on every write), the look mode (0, 1 or 2) and the reset argument of the last publish.
struct LookAtInput {
    Vector3 targetA;
    Vector3 targetB;
    uint32_t mask = 0;
    float blendTime = -1.0f;
    uint8_t mode = 0;
    uint8_t hasTargetA = 0;
    uint8_t hasTargetB = 0;
    uint8_t maskChanged = 0;
    uint8_t reset = 0;
};

// The point the character's look motion turns to (absolute), valid or not.
struct LookPointInput {
    Vector3 point;
    uint8_t valid = 0;
};

struct CharacterSlotBlock {
    static constexpr uint32_t kSlotCount = 16;
    static constexpr uint32_t kLayerCount = 8;

    CharacterSlotBlock() = default;
    CharacterSlotBlock(const CharacterSlotBlock&) = delete;
    CharacterSlotBlock& operator=(const CharacterSlotBlock&) = delete;
    ~CharacterSlotBlock() { ReleaseSlots(); }

    CharacterSlot slots[kSlotCount];
    CharacterMaskLayer layers[kLayerCount];
    Entity* linkedEntity = nullptr;  // the owner: the block publishes only while it is set
    void* state = nullptr;
    void* attachment = nullptr;
    void* animation = nullptr;
    float partialMaskTimer = 0.0f;
    bool partialMaskOff = false;
    // The look-at and look-point inputs of the animation side (null: none; without the look-at
    // input mask layers are not stored and nothing is published).
    LookAtInput* lookAtInput = nullptr;
    LookPointInput* lookPointInput = nullptr;
    // Bit n: when slot n wins, the look runs in mode 2.
    uint32_t modeMask = 0;

    // The slot looks at the point: it becomes both target A and target B (a reference each),
    // what they held is let go. The keep flag stays. Slots past 15 change nothing.
    void AssignSlot(uint32_t slot, TargetPoint* point);
    // Lets go of target A (0), target B (1), or both and the keep flag (2); other values and
    // slots past 15 change nothing.
    void ClearSlot(uint32_t slot, uint32_t which);
    // Lets go of both targets of every slot, slot 15 first.
    void ReleaseSlots();

    // The highest slot whose target A or B is active (set, and usable or kept); 0 when none is.
    uint32_t GetTopActiveSlot() const;
    // Target A of the slot, except that a slot 15 that is active without an active target A
    // lets the highest lower slot with an active target A give it (null when none). B alike.
    TargetPoint* GetTargetA(uint32_t slot) const { return GetTarget(slot, false); }
    TargetPoint* GetTargetB(uint32_t slot) const { return GetTarget(slot, true); }
    // Writes the winning targets, the look mode and the reset argument into the look-at input
    // (only with the input and the owner). `primaryLook`: the character looks in mode 1 (its
    // weapon is held ready or its battle action asks for it); otherwise mode 2 when the
    // winning slot's bit of `modeMask` is set, else 0. A target without a point keeps the old
    // one and is marked absent.
    void PublishTargets(bool reset, bool primaryLook);
    // Writes target A of the winning slot into the look-point input (valid only with a point).
    void PublishTargetPoint();

    // Stores the layer (8 or more: nothing) and publishes the combined mask at once: bits 0 to 6
    // are allowed only when every layer allows them, bits 7 and 8 are switched on by any one
    // layer. Its blend time is that of the lowest layer with its option set, else of the highest
    // layer whose blend time is -1 or more, else -1. Nothing without a look-at input.
    void SetMaskLayer(uint32_t mask, uint32_t layer, float blendTime, uint32_t option);

    // Opens the layer to the partial mask (bits 0 to 6) with the blend time and option; `off`
    // switches without blending (layers of 8 or more change nothing).
    void SetPartialMask(bool off, uint32_t layer, float blendTime, uint32_t option)
    {
        if (layer >= kLayerCount) {
            return;
        }
        partialMaskOff = off;
        layers[layer].blendTime = blendTime;
        layers[layer].option = option;
        SetMaskLayer(kPartialMask, layer, off ? 0.0f : blendTime, option);
    }
    // Closes the layer (mask 0: the look is blocked until the layer is opened again), as above.
    void SetBlockingMask(bool off, uint32_t layer, float blendTime, uint32_t option)
    {
        SetMaskLayer(0, layer, off ? 0.0f : blendTime, option);
    }
    static constexpr uint32_t kPartialMask = 0x7F;

private:
    TargetPoint* GetTarget(uint32_t slot, bool targetB) const;
    bool IsActive(const CharacterSlot& slot, bool targetB) const;
    bool IsSlotActive(uint32_t slot) const;
};
