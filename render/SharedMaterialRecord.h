#pragma once
// SharedMaterialRecord: the material values shared by all models of one entity (colours, bytes,
// a direction and the 25 parameter slots the model component's parameter targets write). Made by
// the render scene for an entity sub-kind and reference counted; headless, it only holds the
// values. Main thread.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"
#include "render/RenderParameterValue.h"

class SharedMaterialRecord : public RefCountedObject {
public:
    static constexpr uint32_t kSlotCount = 25;

    explicit SharedMaterialRecord(uint8_t subKind = 0) : subKind(subKind) {}

    // The value that takes effect for a slot (slots of 25 and above are ignored).
    void SetSlot(uint32_t slot, const RenderParameterValue& value)
    {
        if (slot < kSlotCount) {
            slots[slot] = value;
            ++changes;
        }
    }
    const RenderParameterValue& GetSlot(uint32_t slot) const { return slots[slot < kSlotCount ? slot : 0]; }

    uint8_t subKind;
    RenderParameterValue slots[kSlotCount];
    Vector3 direction;
    uint32_t colours[5] = {};
    uint8_t colourByte = 0;
    uint8_t appearanceByte = 0;
    uint8_t shadowParameters[2] = {};
    uint8_t factorA = 0;
    uint8_t factorB = 0;
    float values[5] = {};
    // Counts slot writes (tests and the renderer's dirty check read it).
    uint32_t changes = 0;
};
