#include "vfx/RenderParameterAccessor.h"

#include <cstring>

#include "render/SharedMaterialRecord.h"

namespace render_parameters {

bool SameName(const NamedTargetValue& entry, const char* name)
{
    return std::strncmp(entry.name, name, NamedTargetValue::kNameCapacity - 1) == 0;
}

}  // namespace render_parameters

int32_t RenderParameterStore::EffectiveLayer(uint32_t kind) const
{
    for (uint32_t layer = 0; layer < kLayerCount; ++layer) {
        if (m_layers[layer].Holds(kind)) {
            return static_cast<int32_t>(layer);
        }
    }
    return -1;
}

void RenderParameterStore::ApplyEffective(uint32_t kind)
{
    if (m_target == nullptr || kind >= RenderParameterLayer::kKindCount) {
        return;
    }
    const int32_t layer = EffectiveLayer(kind);
    m_target->SetSlot(kind, layer >= 0 ? m_layers[layer].values[kind] : RenderParameterValue{});
}

void RenderParameterStore::ClearLayer(uint32_t layer)
{
    if (layer < kLayerCount) {
        m_layers[layer] = RenderParameterLayer{};
    }
}

void RenderParameterAccessor::Set(uint32_t kind, const RenderParameterValue& value)
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return;
    }
    RenderParameterLayer& layer = m_store->GetLayer(m_layer);
    layer.values[kind] = value;
    layer.mask |= 1u << kind;
    if (m_store->EffectiveLayer(kind) == m_layer) {
        m_store->ApplyEffective(kind);
    }
}

RenderParameterValue RenderParameterAccessor::Get(uint32_t kind) const
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return {};
    }
    for (uint32_t layer = m_layer; layer < RenderParameterStore::kLayerCount; ++layer) {
        if (m_store->GetLayer(layer).Holds(kind)) {
            return m_store->GetLayer(layer).values[kind];
        }
    }
    return {};
}

RenderParameterValue RenderParameterAccessor::GetCurrent(uint32_t kind) const
{
    const SharedMaterialRecord* target = m_store != nullptr ? m_store->GetTarget() : nullptr;
    return target != nullptr && IsSupported(kind) ? target->GetSlot(kind) : RenderParameterValue{};
}

void RenderParameterAccessor::Reset(uint32_t kind)
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return;
    }
    m_store->GetLayer(m_layer).mask &= ~(1u << kind);
    m_store->ApplyEffective(kind);
}

const NamedTargetValue* RenderParameterStore::FindNamedValue(const char* name, uint32_t layer, uint32_t slot) const
{
    for (const NamedTargetValue& entry : m_named) {
        if (entry.layer == layer && entry.slot == slot && render_parameters::SameName(entry, name)) {
            return &entry;
        }
    }
    return nullptr;
}

void RenderParameterStore::SetNamedValue(const char* name, uint32_t layer, uint32_t slot,
                                         const RenderParameterValue& value)
{
    if (const NamedTargetValue* found = FindNamedValue(name, layer, slot)) {
        const_cast<NamedTargetValue*>(found)->value = value;
        return;
    }
    NamedTargetValue entry;
    std::strncpy(entry.name, name, NamedTargetValue::kNameCapacity - 1);
    entry.layer = static_cast<uint8_t>(layer);
    entry.slot = static_cast<uint8_t>(slot);
    entry.value = value;
    m_named.push_back(entry);
}

bool RenderParameterStore::RemoveNamedValue(const char* name, uint32_t layer, uint32_t slot)
{
    for (auto it = m_named.begin(); it != m_named.end(); ++it) {
        if (it->layer == layer && it->slot == slot && render_parameters::SameName(*it, name)) {
            m_named.erase(it);
            return true;
        }
    }
    return false;
}

PartParameterAccessor::PartParameterAccessor(RenderParameterStore* store, uint8_t layer, const char* name)
    : RenderParameterAccessor(store, layer)
{
    std::strncpy(m_name, name != nullptr ? name : "", sizeof(m_name) - 1);
}

void PartParameterAccessor::Set(uint32_t kind, const RenderParameterValue& value)
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return;
    }
    m_store->SetNamedValue(m_name, m_layer, kind, value);
    for (uint32_t layer = 0; layer < m_layer; ++layer) {
        if (m_store->FindNamedValue(m_name, layer, kind) != nullptr) {
            return;
        }
    }
    ApplyEffective(kind);
}

RenderParameterValue PartParameterAccessor::Get(uint32_t kind) const
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return {};
    }
    for (uint32_t layer = m_layer; layer < RenderParameterStore::kLayerCount; ++layer) {
        if (const NamedTargetValue* entry = m_store->FindNamedValue(m_name, layer, kind)) {
            return entry->value;
        }
    }
    return {};
}

RenderParameterValue PartParameterAccessor::GetCurrent(uint32_t kind) const
{
    return !m_records.empty() && IsSupported(kind) ? m_records.front()[kind] : RenderParameterValue{};
}

void PartParameterAccessor::Reset(uint32_t kind)
{
    if (m_store == nullptr || !IsSupported(kind)) {
        return;
    }
    if (m_store->RemoveNamedValue(m_name, m_layer, kind)) {
        ApplyEffective(kind);
    }
}

void PartParameterAccessor::ApplyEffective(uint32_t kind)
{
    RenderParameterValue value;
    for (uint32_t layer = 0; layer < RenderParameterStore::kLayerCount; ++layer) {
        if (const NamedTargetValue* entry = m_store->FindNamedValue(m_name, layer, kind)) {
            value = entry->value;
            break;
        }
    }
    for (RenderParameterValue* record : m_records) {
        record[kind] = value;
    }
}
