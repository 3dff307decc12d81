#include <cmath>
#include <cstring>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "render/ModelInstance.h"
#include "render/RenderModelComponent.h"
#include "vfx/RenderParameterAccessor.h"

namespace model_targets {

constexpr float kUnsetBelow = -1.1920929e-7f;

bool SameTargetName(const char* a, const char* b)
{
    return std::strncmp(a, b, NamedTargetValue::kNameCapacity - 1) == 0;
}

}  // namespace model_targets

RenderParameterAccessor* ModelComponent::FindParameterTarget(const char* name, uint32_t index)
{
    if (m_data == nullptr) {
        return nullptr;
    }
    if (name == nullptr || name[0] == '\0') {
        RenderParameterAccessor* target = GetParameterTarget(index);
        if (target != nullptr) {
            target->AddRef();
        }
        return target;
    }
    EnsureParameterTargets();
    const uint8_t layer = index == 1 ? 1 : 0;
    for (PartParameterAccessor* target : m_data->namedTargets) {
        if (target->GetLayer() == layer && model_targets::SameTargetName(target->GetName(), name)) {
            target->AddRef();
            return target;
        }
    }
    auto* target = new PartParameterAccessor(&m_data->parameters, layer, name);
    // The part's parameter records: the named node of every model that has it.
    std::vector<RenderParameterValue*> records;
    for (RenderModelComponent* model : m_models) {
        ModelInstance* instance = model->GetInstance();
        uint32_t node = 0;
        if (instance != nullptr && instance->FindNodeIndexByName(target->GetName(), &node)) {
            records.push_back(instance->GetNodeParameterRecord(node)->slots);
        }
    }
    target->Bind(records);
    m_data->namedTargets.push_back(target);
    target->AddRef();
    return target;
}

uint32_t ModelComponent::GetNamedTargetCount() const
{
    return m_data != nullptr ? static_cast<uint32_t>(m_data->namedTargets.size()) : 0;
}

void ModelComponent::ReleaseNamedTargets(int32_t index)
{
    if (m_data == nullptr) {
        return;
    }
    auto& targets = m_data->namedTargets;
    for (size_t i = 0; i < targets.size();) {
        if (index < 0 || targets[i]->GetLayer() == static_cast<uint8_t>(index)) {
            targets[i]->Release();
            targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void ModelComponent::ApplyLayerParams(const char* name, const LayerParams& params, uint32_t index)
{
    if (RenderParameterAccessor* target = FindParameterTarget(name, index)) {
        auto setPlain = [target](uint32_t slot, float value) {
            if (value > model_targets::kUnsetBelow) {
                target->Set(slot, RenderParameterValue::Plain(value));
            }
        };
        for (uint32_t i = 0; i < 4; ++i) {
            setPlain(21 + i, params.slots21to24[i]);
        }
        setPlain(1, params.slots0to7[1]);
        setPlain(4, params.slots0to7[4]);
        if (params.slots0to7[5] > model_targets::kUnsetBelow) {
            RenderParameterValue value = RenderParameterValue::Plain(params.slots0to7[5]);
            value.kind = 1;
            value.option = params.slot5Option;
            value.extraPresent = params.slot5ExtraPresent;
            value.second = params.slot5Extra;
            target->Set(5, value);
        }
        setPlain(2, params.slots0to7[2]);
        setPlain(3, params.slots0to7[3]);
        if (params.slots0to7[0] > model_targets::kUnsetBelow) {
            RenderParameterValue value = RenderParameterValue::Plain(params.slots0to7[0]);
            if (params.slot0Mode != 0) {
                value.kind = 4;
                value.option = params.slot0Mode == 2 ? 1 : 0;
            }
            target->Set(0, value);
        }
        setPlain(6, params.slots0to7[6]);
        setPlain(7, params.slots0to7[7]);
        if (!std::isinf(params.slot16)) {
            target->Set(16, RenderParameterValue::Plain(params.slot16));
        }
        target->Release();
    }
    ForwardToChildren([&](ModelComponent& child) { child.ApplyLayerParams(name, params, index); });
}

void ModelComponent::CopyParametersFrom(const ModelComponent& other)
{
    if (m_data == nullptr || other.m_data == nullptr || &other == this) {
        return;
    }
    RenderParameterAccessor* main = GetParameterTarget(1);
    const RenderParameterLayer& source = other.m_data->parameters.GetLayer(1);
    for (uint32_t slot = 0; main != nullptr && slot < kSlotCount; ++slot) {
        // Only what the other main target holds: copying unset slots would mark them here.
        if (other.m_data->mainTarget != nullptr && source.Holds(slot)) {
            main->Set(slot, other.m_data->mainTarget->Get(slot));
        }
    }
    for (const NamedTargetValue& entry : other.m_data->parameters.GetNamedValues()) {
        if (RenderParameterAccessor* target = FindParameterTarget(entry.name, 1)) {
            target->Set(entry.slot, entry.value);
            target->Release();
        }
    }
}

void ModelComponent::InheritFromEntity(const Vector3& direction, uint32_t value)
{
    const Entity* source = g_entityManager != nullptr && m_sourceEntityId != 0
                               ? g_entityManager->FindEntity(EntityId(m_sourceEntityId))
                               : nullptr;
    if (const ModelComponent* parent = source != nullptr ? source->Get<ModelComponent>() : nullptr) {
        CopyParametersFrom(*parent);
    }
    for (uint32_t slot = 0; m_data != nullptr && m_data->childSlots != nullptr && slot < kChildSlotCount; ++slot) {
        m_data->childSlots[slot].values[0] = value;
    }
    SetDirection(direction);
}
