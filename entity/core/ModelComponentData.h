#pragma once
// ModelComponentData: what a model component that needs it keeps beyond its models: the variant
// and appearance rows, fades A and B with their delay, the child-entity slots, the slot fades,
// the two parameter layers with their targets and the shared material record, and the timed
// layers (at most two). From the model manager's data pool; owned by its component.
#include <cstdint>
#include <vector>

#include "entity/core/ModelComponent.h"
#include "platform/core/EasedValue.h"
#include "vfx/RenderParameterAccessor.h"

struct ParameterFade {
    static constexpr uint8_t kRelease = 1;
    EasedValue fade;
    uint8_t slot = 0;
    uint8_t targetIndex = 1;
    uint8_t flags = 0;
    float delay = 0.0f;
};

// One timed parameter layer: fades in, holds and fades out over its length.
struct TimedParameterLayer {
    RenderParameterAccessor* target = nullptr;
    uint32_t ownerId = 0;
    uint32_t kind = 8;
    float length = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float values[2] = {};
    uint32_t words[2] = {};
    float elapsed = 0.0f;
    float startOffset = 0.0f;
};

struct ModelComponentData {
    const DataRow* variantRow = nullptr;
    const DataRow* appearanceRow = nullptr;
    const DataRow* tableRows[3] = {};
    EasedValue fadeA;
    EasedValue fadeB;
    ModelComponent::ChildEntitySlot* childSlots = nullptr;
    std::vector<ParameterFade> fades;
    uint32_t fadingSlots = 0;
    float fadeDelay = 0.0f;
    int32_t ownerIdOverride = -1;
    Vector3 direction;
    RenderParameterStore parameters;
    ModelComponent* owner = nullptr;
    RenderParameterAccessor* mainTarget = nullptr;
    RenderParameterAccessor* overrideTarget = nullptr;
    SharedMaterialRecord* material = nullptr;
    TimedParameterLayer layers[ModelComponent::kMaxTimedLayers];
    bool layerInUse[ModelComponent::kMaxTimedLayers] = {};
    std::vector<PartParameterAccessor*> namedTargets;
};
