#include "gameplay/CharacterSlotBlock.h"

namespace {

constexpr uint32_t kLookMaskBits = 0x1FF;
constexpr uint32_t kLookAnyLayerBits = (1u << 7) | (1u << 8);
constexpr float kNoLookBlend = -1.0f;

}  // namespace

void CharacterSlotBlock::SetMaskLayer(uint32_t mask, uint32_t layer, float blendTime, uint32_t option)
{
    if (lookAtInput == nullptr || layer >= kLayerCount) {
        return;
    }
    layers[layer].mask = mask;
    layers[layer].blendTime = blendTime;
    layers[layer].option = option;

    uint32_t combined = kLookMaskBits;
    uint32_t anyLayer = 0;
    for (const CharacterMaskLayer& each : layers) {
        combined &= each.mask;
        anyLayer |= each.mask & kLookAnyLayerBits;
    }
    combined = (combined & ~kLookAnyLayerBits) | anyLayer;

    float blend = kNoLookBlend;
    bool found = false;
    for (const CharacterMaskLayer& each : layers) {
        if (each.option != 0) {
            blend = each.blendTime;
            found = true;
            break;
        }
    }
    for (uint32_t i = kLayerCount; !found && i-- > 0;) {
        if (layers[i].blendTime >= kNoLookBlend) {
            blend = layers[i].blendTime;
            found = true;
        }
    }
    lookAtInput->mask = combined;
    lookAtInput->blendTime = blend;
    lookAtInput->maskChanged = 1;
}
