#include "entity/model/MotionBatch.h"

#include <cmath>

#include "entity/model/ProceduralMotion.h"
#include "platform/scene/SceneNode.h"

void MotionBatch::Add(ProceduralMotion* motion, SceneNode* node, const LoopingChannel& channel)
{
    motion->batchIndex = static_cast<int32_t>(m_motions.size());
    m_phase.push_back(channel.phase);
    m_period.push_back(channel.period);
    m_scale.push_back(channel.scale);
    m_offset.push_back(channel.offset);
    m_strength.push_back(channel.strength);
    m_rate.push_back(channel.rate);
    m_follow.push_back(channel.follow ? 1.0f : 0.0f);
    m_goesBack.push_back(channel.goesBack ? 1.0f : 0.0f);
    m_value.push_back(0.0f);
    m_coordinate.push_back(channel.coordinate);
    m_nodes.push_back(node);
    m_motions.push_back(motion);
}

void MotionBatch::Remove(ProceduralMotion* motion)
{
    const int32_t index = motion->batchIndex;
    if (index < 0 || static_cast<size_t>(index) >= m_motions.size() || m_motions[size_t(index)] != motion) {
        return;
    }
    const auto i = static_cast<size_t>(index);
    motion->SetLoopingPhase(m_phase[i]);
    motion->batchIndex = -1;
    const size_t last = m_motions.size() - 1;
    if (i != last) {
        m_phase[i] = m_phase[last];
        m_period[i] = m_period[last];
        m_scale[i] = m_scale[last];
        m_offset[i] = m_offset[last];
        m_strength[i] = m_strength[last];
        m_rate[i] = m_rate[last];
        m_follow[i] = m_follow[last];
        m_goesBack[i] = m_goesBack[last];
        m_coordinate[i] = m_coordinate[last];
        m_nodes[i] = m_nodes[last];
        m_motions[i] = m_motions[last];
        m_motions[i]->batchIndex = index;
    }
    m_phase.pop_back();
    m_period.pop_back();
    m_scale.pop_back();
    m_offset.pop_back();
    m_strength.pop_back();
    m_rate.pop_back();
    m_follow.pop_back();
    m_goesBack.pop_back();
    m_value.pop_back();
    m_coordinate.pop_back();
    m_nodes.pop_back();
    m_motions.pop_back();
}

void MotionBatch::Clear()
{
    while (!m_motions.empty()) {
        Remove(m_motions.back());
    }
}

namespace motion_batch {

// fmod(clock, period) for clock >= 0 and period > 0 without the library call, so that the loop
// vectorises: in double, period x k is exact for every quotient a clock below 1000 s can give,
// and one correction step mends a quotient rounded to the next whole number. The remainder is
// exactly the float that fmod answers.
inline float WrapClock(float clock, float period)
{
    const double c = clock;
    const double p = period;
    double r = c - p * std::floor(c / p);
    r = r < 0.0 ? r + p : r;
    r = r >= p ? r - p : r;
    return static_cast<float>(r);
}

// EaseCurve(strength, t, 3) for t in [0, 1) with selects in place of branches (same operations,
// same results).
inline float EaseCube(float strength, float t)
{
    const float a = 2.0f * t;
    const float c = std::fabs(a - 2.0f);
    const float d = std::fabs(a - 1.0f);
    const float g = a - 1.0f;
    const float lowIn = 0.5f * (a * a * a);
    const float highIn = 0.5f + 0.5f * (1.0f - c * c * c);
    const float lowOut = 0.5f * (1.0f - d * d * d);
    const float highOut = 0.5f + 0.5f * (g * g * g);
    const bool low = t < 0.5f;
    const float e = strength > 0.0f ? (low ? lowIn : highIn) : (low ? lowOut : highOut);
    const float eased = t + std::fabs(strength) * (e - t);
    return strength == 0.0f ? t : eased;
}

}  // namespace motion_batch

void MotionBatch::Run(float seconds, float sharedClock)
{
    using motion_batch::EaseCube;
    using motion_batch::WrapClock;
    const size_t count = m_motions.size();
    float* phase = m_phase.data();
    const float* period = m_period.data();
    const float* follow = m_follow.data();
    const float* rate = m_rate.data();
    // Phases: the channels that follow the shared clock take its place within their period.
    for (size_t i = 0; i < count; ++i) {
        const float own = phase[i];
        const float followed = WrapClock(sharedClock, period[i]);
        float p = (follow[i] != 0.0f ? followed : own) + seconds * rate[i];
        p = p >= period[i] ? p - period[i] : p;
        phase[i] = p;
    }
    // Values: the same ease as a motion run on its own.
    const float* strength = m_strength.data();
    const float* goesBack = m_goesBack.data();
    const float* scale = m_scale.data();
    const float* offset = m_offset.data();
    float* value = m_value.data();
    for (size_t i = 0; i < count; ++i) {
        const float h = 2.0f * phase[i] / period[i];
        const bool second = h >= 1.0f;
        const float f = h - std::floor(h);
        float eased = EaseCube(strength[i], f);
        eased = second && goesBack[i] != 0.0f ? 1.0f - eased : eased;
        value[i] = scale[i] * eased + offset[i];
    }
    // Nodes.
    const int32_t* coordinate = m_coordinate.data();
    SceneNode* const* nodes = m_nodes.data();
    for (size_t i = 0; i < count; ++i) {
        SceneNode* node = nodes[i];
        if (coordinate[i] == 6) {
            const float* p = node->GetPosition();
            const float* r = node->GetRotation();
            const float position[3] = {p[0], p[1], p[2]};
            const float rotation[3] = {r[0], r[1], r[2]};
            node->SetLocalTransform(position, rotation, value[i]);
            continue;
        }
        float position[3] = {node->GetPosition()[0], node->GetPosition()[1], node->GetPosition()[2]};
        position[coordinate[i]] = value[i];
        node->SetPosition(position);
    }
}
