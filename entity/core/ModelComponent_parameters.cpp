#include <algorithm>
#include <cmath>
#include <limits>

#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ModelComponentManager.h"
#include "render/RenderScene.h"
#include "render/SharedMaterialRecord.h"

namespace model_parameters {

constexpr float kTiny = 1.1920929e-7f;
constexpr uint32_t kSlotFadeA = 5;
constexpr uint32_t kSlotFadeB = 12;
constexpr uint32_t kSlot20 = 20;

bool IsRunning(const EasedValue& fade)
{
    return fade.duration > 0.0f && fade.elapsed < fade.duration;
}

}  // namespace model_parameters


void ModelComponent::EnsureParameterTargets()
{
    if (m_data == nullptr || (flags & kTargetsCreated) != 0) {
        return;
    }
    flags |= kTargetsCreated;
    if (m_data->material == nullptr) {
        RenderScene* scene = RenderScene::Get();
        const uint8_t subKind = GetEntity() != nullptr ? static_cast<uint8_t>(GetEntity()->GetCategory()) : 0;
        m_data->material = scene != nullptr ? scene->CreateMaterialRecord(subKind) : new SharedMaterialRecord(subKind);
        m_data->parameters.SetTarget(m_data->material);
    }
    m_data->mainTarget = new RenderParameterAccessor(&m_data->parameters, 1);
}

RenderParameterAccessor* ModelComponent::GetParameterTarget(uint32_t index)
{
    if (m_data == nullptr) {
        return nullptr;
    }
    EnsureParameterTargets();
    if (index == 1) {
        return m_data->mainTarget;
    }
    if (m_data->overrideTarget == nullptr) {
        m_data->overrideTarget = new RenderParameterAccessor(&m_data->parameters, 0);
    }
    return m_data->overrideTarget;
}

void ModelComponent::CancelSlotFade(uint32_t slot)
{
    if (m_data == nullptr || ((m_data->fadingSlots >> slot) & 1) == 0) {
        return;
    }
    auto& fades = m_data->fades;
    auto it = std::find_if(fades.begin(), fades.end(), [slot](const ParameterFade& f) { return f.slot == slot; });
    if (it != fades.end()) {
        if ((it->flags & ParameterFade::kRelease) != 0) {
            m_data->parameters.GetLayer(it->targetIndex).mask &= ~(1u << slot);
        }
        fades.erase(it);
    }
    m_data->fadingSlots &= ~(1u << slot);
}

void ModelComponent::SetParameterNow(uint32_t slot, const RenderParameterValue& value, uint32_t targetIndex)
{
    if (slot < kSlotCount) {
        if (RenderParameterAccessor* target = GetParameterTarget(targetIndex)) {
            target->Set(slot, value);
        }
    }
    ForwardToChildren([&](ModelComponent& child) { child.SetParameterNow(slot, value, targetIndex); });
}

RenderParameterValue ModelComponent::GetEffectiveValue(uint32_t slot) const
{
    return m_data != nullptr && m_data->material != nullptr ? m_data->material->GetSlot(slot) : RenderParameterValue{};
}

void ModelComponent::SetParameter(uint32_t slot, const RenderParameterValue& value, float fadeTime, int32_t curve,
                                  uint32_t targetIndex, bool release)
{
    if (slot >= kSlotCount || m_data == nullptr) {
        return;
    }
    CancelSlotFade(slot);
    const uint32_t layer = targetIndex == 1 ? 1 : 0;
    if (!(fadeTime >= model_parameters::kTiny)) {
        SetParameterNow(slot, value, targetIndex);
        if (release) {
            m_data->parameters.GetLayer(layer).mask &= ~(1u << slot);
        }
        return;
    }
    RenderParameterAccessor* target = GetParameterTarget(targetIndex);
    const float current = target != nullptr ? target->Get(slot).value : 0.0f;
    ParameterFade fade;
    fade.fade = {curve, current, value.value, fadeTime, 0.0f};
    fade.slot = static_cast<uint8_t>(slot);
    fade.targetIndex = static_cast<uint8_t>(layer);
    fade.flags = release ? ParameterFade::kRelease : 0;
    m_data->fades.push_back(fade);
    m_data->fadingSlots |= 1u << slot;
    JoinUpdateList();
}

void ModelComponent::StartFade(float durationA, int32_t curveA, float delay, float durationB, float endB, int32_t curveB)
{
    if (m_data == nullptr) {
        return;
    }
    if (durationA + delay < model_parameters::kTiny) {
        SetFadeAValue(1.0f, 0);
        return;
    }
    EnsureParameterTargets();
    const float slot5 = m_data->mainTarget != nullptr ? m_data->mainTarget->Get(model_parameters::kSlotFadeA).value : 0.0f;
    const float slot12 = m_data->mainTarget != nullptr ? m_data->mainTarget->Get(model_parameters::kSlotFadeB).value : 0.0f;
    m_data->fadeA = {curveA, slot5, 1.0f, durationA, 0.0f};
    m_data->fadeB = {curveB, slot12, endB, std::isinf(durationB) ? durationA : durationB, 0.0f};
    m_data->fadeDelay = delay;
    flags &= ~kFadeAOption;
    JoinUpdateList();
}

void ModelComponent::SetSlot5Value(float value, uint8_t option)
{
    RenderParameterValue v = RenderParameterValue::Plain(value);
    v.kind = 1;
    v.option = option;
    if (RenderParameterAccessor* target = GetParameterTarget(1)) {
        target->Set(model_parameters::kSlotFadeA, v);
    }
    ForwardToChildren([&](ModelComponent& child) { child.SetSlot5Value(value, option); });
}

void ModelComponent::SetFadeAValue(float value, uint8_t option)
{
    if (m_data != nullptr) {
        m_data->fadeA.elapsed = m_data->fadeA.duration;
        LeaveUpdateListIfIdle();
    }
    SetSlot5Value(value, option);
}

void ModelComponent::SetSlot20Value(float value)
{
    if (m_data != nullptr) {
        CancelSlotFade(model_parameters::kSlot20);
        LeaveUpdateListIfIdle();
    }
    SetParameterNow(model_parameters::kSlot20, RenderParameterValue::Plain(value), 1);
}

void ModelComponent::SetMainSlot(uint32_t slot, float value)
{
    SetParameterNow(slot, RenderParameterValue::Plain(value), 1);
}

void ModelComponent::SetSlot8Float(float value, uint32_t targetIndex)
{
    SetParameterNow(8, RenderParameterValue::Plain(value), targetIndex);
}

void ModelComponent::SetSlot2Pair(float first, float second)
{
    RenderParameterAccessor* target = GetParameterTarget(1);
    if (target == nullptr) {
        return;
    }
    RenderParameterValue pair = RenderParameterValue::Plain(first);
    pair.kind = 2;
    pair.second = second;
    target->Set(2, pair);
}

void ModelComponent::SetMaterialRecordValues(const float values[5])
{
    if (m_data != nullptr && m_data->material != nullptr) {
        std::copy(values, values + 5, m_data->material->values);
    }
    ForwardToChildren([values](ModelComponent& child) { child.SetMaterialRecordValues(values); });
}

void ModelComponent::SetSlot8Value(const RenderParameterValue& packed, uint32_t targetIndex)
{
    if (m_data != nullptr) {
        CancelSlotFade(8);
        LeaveUpdateListIfIdle();
        if (RenderParameterAccessor* target = GetParameterTarget(targetIndex)) {
            RenderParameterValue value = packed;
            value.kind = 3;
            target->Set(8, value);
        }
    }
    ForwardToChildren([&](ModelComponent& child) { child.SetSlot8Value(packed, targetIndex); });
}

void ModelComponent::ResetOverrides()
{
    if (m_data == nullptr) {
        return;
    }
    RenderParameterLayer& layer = m_data->parameters.GetLayer(0);
    const uint32_t held = layer.mask;
    m_data->parameters.ClearLayer(0);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (((held >> slot) & 1) != 0) {
            m_data->parameters.ApplyEffective(slot);
        }
    }
    if (m_data->overrideTarget != nullptr) {
        m_data->overrideTarget->Release();
        m_data->overrideTarget = nullptr;
    }
    // The named targets' overrides: each index-0 value is cleared through its target, so the
    // part falls back to its index-1 value (which stays listed).
    std::vector<NamedTargetValue> overrides;
    for (const NamedTargetValue& entry : m_data->parameters.GetNamedValues()) {
        if (entry.layer == 0) {
            overrides.push_back(entry);
        }
    }
    for (const NamedTargetValue& entry : overrides) {
        if (RenderParameterAccessor* target = FindParameterTarget(entry.name, 0)) {
            target->Reset(entry.slot);
            target->Release();
        }
    }
    ReleaseNamedTargets(0);
}

bool ModelComponent::AddTimedLayer(const TimedLayerRequest& request)
{
    bool added = false;
    if (m_data != nullptr) {
        for (uint32_t i = 0; i < kMaxTimedLayers && !added; ++i) {
            if (m_data->layerInUse[i]) {
                continue;
            }
            TimedParameterLayer& layer = m_data->layers[i];
            layer = TimedParameterLayer{};
            layer.target = GetParameterTarget(1);
            if (layer.target != nullptr) {
                layer.target->AddRef();
            }
            layer.ownerId = GetEntity() != nullptr ? GetEntity()->GetId() : 0;
            layer.length = request.fadeIn + request.hold + request.fadeOut;
            layer.fadeIn = request.fadeIn;
            layer.fadeOut = request.fadeOut;
            layer.values[0] = request.values[0];
            layer.values[1] = request.values[1];
            layer.words[0] = request.words[0];
            layer.words[1] = request.words[1];
            m_data->layerInUse[i] = true;
            added = true;
            JoinUpdateList();
        }
    }
    ForwardToChildren([&request](ModelComponent& child) { child.AddTimedLayer(request); });
    return added;
}

uint32_t ModelComponent::GetTimedLayerCount() const
{
    uint32_t count = 0;
    for (uint32_t i = 0; m_data != nullptr && i < kMaxTimedLayers; ++i) {
        count += m_data->layerInUse[i] ? 1 : 0;
    }
    return count;
}

bool ModelComponent::HasRunningWork() const
{
    if (m_data == nullptr) {
        return false;
    }
    if (m_data->fadeDelay >= model_parameters::kTiny || model_parameters::IsRunning(m_data->fadeA) || model_parameters::IsRunning(m_data->fadeB) || GetTimedLayerCount() != 0) {
        return true;
    }
    for (const ParameterFade& fade : m_data->fades) {
        if (fade.delay >= model_parameters::kTiny || model_parameters::IsRunning(fade.fade)) {
            return true;
        }
    }
    return false;
}

void ModelComponent::JoinUpdateList()
{
    if (m_manager != nullptr) {
        m_manager->ListForUpdate(this);
    }
}

void ModelComponent::LeaveUpdateListIfIdle()
{
    if (m_manager != nullptr && !HasRunningWork()) {
        m_manager->Unlist(this);
    }
}

bool ModelComponent::Update(float seconds)
{
    if (m_data == nullptr) {
        return false;
    }
    if (GetEntity() != nullptr && GetEntity()->IsBeingRemoved()) {
        return true;
    }
    bool active = false;
    ModelComponentData& data = *m_data;
    if (data.fadeDelay >= model_parameters::kTiny) {
        data.fadeDelay -= seconds;
        if (data.fadeDelay < model_parameters::kTiny) {
            data.fadeDelay = 0.0f;
            if (!model_parameters::IsRunning(data.fadeA)) {
                SetSlot5Value(data.fadeA.end, (flags & kFadeAOption) != 0 ? 1 : 0);
            }
            if (!model_parameters::IsRunning(data.fadeB)) {
                SetParameterNow(model_parameters::kSlotFadeB, RenderParameterValue::Plain(data.fadeB.end), 1);
            }
        }
        active = true;
    } else {
        if (model_parameters::IsRunning(data.fadeA)) {
            data.fadeA.elapsed += seconds;
            SetSlot5Value(data.fadeA.Evaluate(), (flags & kFadeAOption) != 0 ? 1 : 0);
            active = active || model_parameters::IsRunning(data.fadeA);
        }
        if (model_parameters::IsRunning(data.fadeB)) {
            data.fadeB.elapsed += seconds;
            SetParameterNow(model_parameters::kSlotFadeB, RenderParameterValue::Plain(data.fadeB.Evaluate()), 1);
            active = active || model_parameters::IsRunning(data.fadeB);
        }
    }
    for (size_t i = 0; i < data.fades.size();) {
        ParameterFade& fade = data.fades[i];
        bool finished = false;
        if (fade.delay >= model_parameters::kTiny) {
            fade.delay -= seconds;
            if (fade.delay < model_parameters::kTiny && !model_parameters::IsRunning(fade.fade)) {
                SetParameterNow(fade.slot, RenderParameterValue::Plain(fade.fade.end), fade.targetIndex);
                finished = true;
            } else {
                active = true;
            }
        } else if (model_parameters::IsRunning(fade.fade)) {
            fade.fade.elapsed += seconds;
            SetParameterNow(fade.slot, RenderParameterValue::Plain(fade.fade.Evaluate()), fade.targetIndex);
            finished = !model_parameters::IsRunning(fade.fade);
            active = active || !finished;
        } else {
            finished = true;
        }
        if (finished) {
            if ((fade.flags & ParameterFade::kRelease) != 0) {
                data.parameters.GetLayer(fade.targetIndex).mask &= ~(1u << fade.slot);
                data.parameters.ApplyEffective(fade.slot);
            }
            data.fadingSlots &= ~(1u << fade.slot);
            data.fades.erase(data.fades.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    for (uint32_t i = 0; i < kMaxTimedLayers; ++i) {
        if (!data.layerInUse[i]) {
            continue;
        }
        TimedParameterLayer& layer = data.layers[i];
        layer.elapsed += seconds;
        if (layer.elapsed >= layer.startOffset + layer.length) {
            if (layer.target != nullptr) {
                layer.target->Release();
            }
            layer = TimedParameterLayer{};
            data.layerInUse[i] = false;
        }
    }
    return active || GetTimedLayerCount() != 0;
}
