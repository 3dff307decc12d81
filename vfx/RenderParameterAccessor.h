#pragma once
// Model render parameters: 25 parameter kinds (0 to 24) held in two layers, layer 0 (overrides)
// above layer 1 (base), so that a temporary change lies over a base value and can be removed
// without losing it. A kind reaches the target (the model's shared material record) only from
// the first layer that holds it. RenderParameterStore holds the layers; RenderParameterAccessor
// is the counted interface through which a layer is read and written. Owned by the model
// component's data; main thread.
#include <cstdint>
#include <vector>

#include "platform/core/RefCountedObject.h"
#include "render/RenderParameterValue.h"

class SharedMaterialRecord;

// A value set through a named (part) target: kept under the part name, the target's layer and
// the slot.
struct NamedTargetValue {
    static constexpr uint32_t kNameCapacity = 32;
    char name[kNameCapacity] = {};
    uint8_t layer = 0;
    uint8_t slot = 0;
    RenderParameterValue value;
};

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

    // The named-target value list.
    const NamedTargetValue* FindNamedValue(const char* name, uint32_t layer, uint32_t slot) const;
    void SetNamedValue(const char* name, uint32_t layer, uint32_t slot, const RenderParameterValue& value);
    // False when there was no such entry.
    bool RemoveNamedValue(const char* name, uint32_t layer, uint32_t slot);
    const std::vector<NamedTargetValue>& GetNamedValues() const { return m_named; }
    void ClearNamedValues() { m_named.clear(); }

private:
    RenderParameterLayer m_layers[kLayerCount];
    std::vector<NamedTargetValue> m_named;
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

protected:
    RenderParameterStore* m_store;
    uint8_t m_layer;
};

// The target of one named part of a model (a mesh-node name of at most 31 characters) in one
// layer: slots 0 to 5 and 21 to 24. Its values live in the store's named-target value list;
// the value of the lowest layer that holds a slot for the name is written into the parameter
// records of the part's nodes (bound by the owner). Owned like the other targets.
class PartParameterAccessor final : public RenderParameterAccessor {
public:
    // The name is cut to 31 characters.
    PartParameterAccessor(RenderParameterStore* store, uint8_t layer, const char* name);

    void Set(uint32_t kind, const RenderParameterValue& value) override;
    RenderParameterValue Get(uint32_t kind) const override;
    // The value the first bound record holds now (unset without one).
    RenderParameterValue GetCurrent(uint32_t kind) const override;
    bool IsSupported(uint32_t kind) const override { return kind <= 5 || (kind >= 21 && kind <= 24); }
    void Reset(uint32_t kind) override;

    const char* GetName() const { return m_name; }
    // The part's parameter records: each an array of 25 slot values (not owned).
    void Bind(const std::vector<RenderParameterValue*>& records) { m_records = records; }
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_records.size()); }

private:
    void ApplyEffective(uint32_t kind);

    char m_name[NamedTargetValue::kNameCapacity] = {};
    std::vector<RenderParameterValue*> m_records;
};
