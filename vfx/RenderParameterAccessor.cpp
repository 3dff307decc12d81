#include "vfx/RenderParameterAccessor.h"

#include "render/SharedMaterialRecord.h"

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
