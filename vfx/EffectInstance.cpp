#include "vfx/EffectInstance.h"

TORVALE_DEFINE_RUNTIME_TYPE(EffectInstance, RefCountedObject);

void EffectInstance::Start(uint32_t argument)
{
    m_startArgument = argument;
    m_started = true;
}

void EffectInstance::Stop()
{
    // A stop cancels a start still pending.
    flags &= ~kStartPending;
    m_stopped = true;
}

void EffectInstance::DisableGroups(const uint32_t* groups, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (groups[i] < 15)
            m_disabledGroups |= 1u << groups[i];
    }
}

void EffectInstance::SetFollowEntity(uint32_t entity, uint32_t kind)
{
    m_followedEntity = entity;
    m_followKind = kind;
}

bool EffectInstance::SetColourTarget(uint32_t index, const float rgba[4])
{
    if (m_targets.size() >= kMaxQueuedTargets)
        return false;
    m_targets.push_back({index, 1, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    return true;
}

bool EffectInstance::SetFloatTarget(uint32_t index, float value)
{
    if (m_targets.size() >= kMaxQueuedTargets)
        return false;
    m_targets.push_back({index, 3, {value, 0.0f, 0.0f, 0.0f}});
    return true;
}

void EffectInstance::AddTargetParameter(const TargetParameter& parameter)
{
    BoundTarget target;
    target.parameter = parameter;
    target.parameter.name[sizeof(target.parameter.name) - 1] = '\0';
    m_targetParameters.push_back(target);
}

void EffectInstance::SetTargetRemap(int32_t from, int32_t to)
{
    for (auto& entry : m_targetRemap) {
        if (entry.first == from) {
            entry.second = to;
            return;
        }
    }
    m_targetRemap.emplace_back(from, to);
}

int32_t EffectInstance::RemapTargetId(int32_t id) const
{
    for (const auto& entry : m_targetRemap) {
        if (entry.first == id) {
            return entry.second;
        }
    }
    return id;
}

void EffectInstance::SetTargetTransform(uint32_t index, const Matrix44& transform, const SceneNode* node)
{
    if (index < m_targetParameters.size()) {
        m_targetParameters[index].transform = transform;
        m_targetParameters[index].node = node;
        m_targetParameters[index].bound = true;
    }
}

bool EffectInstance::GetTargetTransform(uint32_t index, Matrix44* transform, const SceneNode** node) const
{
    if (index >= m_targetParameters.size() || !m_targetParameters[index].bound) {
        return false;
    }
    *transform = m_targetParameters[index].transform;
    if (node != nullptr) {
        *node = m_targetParameters[index].node;
    }
    return true;
}
