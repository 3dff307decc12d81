#pragma once
// Model render parameters: 25 parameter kinds (0 to 24) held in two layers, layer 0 (overrides)
// above layer 1 (base), so that a temporary change lies over a base value and can be removed
// without losing it. A kind reaches the target (the model's shared material record) only from
// the first layer that holds it. RenderParameterStore holds the layers; RenderParameterAccessor
// is the counted interface through which a layer is read and written. Owned by the model
// component's data; main thread.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "render/RenderParameterValue.h"

class SharedMaterialRecord;

struct RenderParameterLayer {
    static constexpr uint32_t kKindCount = 25;
    RenderParameterValue values[kKindCount];
    uint32_t mask = 0;

    bool Holds(uint32_t kind) const { return kind < kKindCount && ((mask >> kind) & 1) != 0; }
};

class RenderParameterStore {
public:
    static constexpr uint32_t kLayerCount = 2;

    // The first layer (0, then 1) that holds the kind; -1 when none does.
    int32_t EffectiveLayer(uint32_t kind) const;
    // Writes the effective value of the kind (or the unset value) into the target.
    void ApplyEffective(uint32_t kind);
    void SetTarget(SharedMaterialRecord* target) { m_target = target; }
    SharedMaterialRecord* GetTarget() const { return m_target; }
    RenderParameterLayer& GetLayer(uint32_t layer) { return m_layers[layer < kLayerCount ? layer : 1]; }
    const RenderParameterLayer& GetLayer(uint32_t layer) const { return m_layers[layer < kLayerCount ? layer : 1]; }
    // Empties a layer (values and mask).
    void ClearLayer(uint32_t layer);

private:
    RenderParameterLayer m_layers[kLayerCount];
    SharedMaterialRecord* m_target = nullptr;
};

class RenderParameterAccessor : public RefCountedObject {
public:
    RenderParameterAccessor(RenderParameterStore* store, uint8_t layer) : m_store(store), m_layer(layer) {}

    // Stores the value in the own layer and applies it when the own layer is the effective one.
    // Kinds above 24 are ignored.
    virtual void Set(uint32_t kind, const RenderParameterValue& value);
    // The value of the first layer from the own layer down to layer 1 that holds the kind; the
    // unset value otherwise.
    virtual RenderParameterValue Get(uint32_t kind) const;
    // The value the target holds now.
    virtual RenderParameterValue GetCurrent(uint32_t kind) const;
    virtual bool IsSupported(uint32_t kind) const { return kind < RenderParameterLayer::kKindCount; }
    // Unmarks the kind in the own layer and applies what then takes effect.
    virtual void Reset(uint32_t kind);

    uint8_t GetLayer() const { return m_layer; }

private:
    RenderParameterStore* m_store;
    uint8_t m_layer;
};
