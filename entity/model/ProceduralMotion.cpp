#include "entity/model/ProceduralMotion.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "entity/model/FileBytes.h"
#include "entity/model/ModelSetNode.h"
#include "entity/model/MotionBatch.h"
#include "entity/model/MotionClockSystem.h"
#include "entity/util/XorShift128.h"
#include "platform/scene/SceneNode.h"
#include "render/Renderer.h"

namespace procedural_motion {

using model_bytes::F32;
using model_bytes::I32;

constexpr float kFramesPerSecond = 30.0f;
constexpr float kTurn = 6.2831855f;
constexpr float kDegrees = 3.1415927f / 180.0f;
constexpr uint32_t kRendererRestartFlag = 4;

float Random()
{
    return RandomUnit(*GetSharedRandomState());
}

uint32_t U32(const uint8_t* at)
{
    return static_cast<uint32_t>(I32(at));
}

// The amplitude factor drawn from [f, 1].
float Factor(float randomFactor)
{
    return 1.0f - (1.0f - randomFactor) * Random();
}

// The shared phase step of the looping kinds: advances `phase` within the period and answers
// the eased position, going back in the second half when asked. The period is above 0.
inline float PhaseStep(float& phase, float period, bool followClock, const MotionFrame& frame, float strength, bool goesBack)
{
    if (followClock) {
        phase = std::fmod(frame.sharedClock, period);
    }
    phase += frame.seconds;
    if (phase >= period) {
        phase -= period;
    }
    const float h = 2.0f * phase / period;
    const float f = h - std::floor(h);
    float eased = EaseCurve(strength, f, 3.0f);
    if (h >= 1.0f && goesBack) {
        eased = 1.0f - eased;
    }
    return eased;
}

// Turning phase of a spin channel.
float SpinAngle(float phase, float period, bool negative)
{
    const float angle = phase / period * kTurn;
    return negative ? -angle : angle;
}

class Oscillation final : public ProceduralMotion {
public:
    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        // The record's fields are read once: a motion runs every frame and its record lies
        // elsewhere in the model set's file.
        static constexpr int kAxisToCoordinate[3] = {1, 0, 2};
        const int32_t axis = I32(m_record + 4);
        m_coordinate = axis >= 0 && axis < 3 ? kAxisToCoordinate[axis] : -1;
        m_period = static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        m_strength = I32(m_record + 16) != 0 ? F32(m_record + 28) : 0.0f;
        m_goesBack = m_record[25] == 0;
        m_phase = Random() * m_period;
        m_amplitude = F32(m_record + 8) * Factor(F32(m_record + 20));
        m_follow = m_record[24] != 0;
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        if (!(m_period > 0.0f) || m_coordinate < 0) {
            return;
        }
        const float eased = PhaseStep(m_phase, m_period, m_follow, frame, m_strength, m_goesBack);
        t[m_coordinate] = m_amplitude * eased - 0.5f * m_amplitude;
    }
    void DetachFromClock() override { m_follow = false; }
    bool GetLoopingChannel(LoopingChannel* out) const override
    {
        if (!(m_period > 0.0f) || m_coordinate < 0) {
            return false;
        }
        out->phase = m_phase;
        out->period = m_period;
        out->scale = m_amplitude;
        out->offset = -0.5f * m_amplitude;
        out->strength = m_strength;
        out->rate = GetRate();
        out->coordinate = m_coordinate;
        out->follow = m_follow;
        out->goesBack = m_goesBack;
        return true;
    }
    void SetLoopingPhase(float phase) override { m_phase = phase; }

private:
    float m_phase = 0.0f;
    float m_period = 0.0f;
    float m_amplitude = 0.0f;
    float m_strength = 0.0f;
    int32_t m_coordinate = -1;
    bool m_goesBack = true;
    bool m_follow = false;
};

class Spin final : public ProceduralMotion {
public:
    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        m_phase = Random() * static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        m_follow = m_record[16] != 0;
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        const float period = static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        const int32_t axis = I32(m_record + 4);
        if (!(period > 0.0f) || axis < 0 || axis > 2) {
            return;
        }
        (void)PhaseStep(m_phase, period, m_follow, frame, 0.0f, false);
        t[3 + axis] = SpinAngle(m_phase, period, I32(m_record + 8) == 1);
    }
    void DetachFromClock() override { m_follow = false; }

private:
    float m_phase = 0.0f;
    bool m_follow = false;
};

class Pulse final : public ProceduralMotion {
public:
    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        m_amplitude = Factor(F32(m_record + 20)) * (F32(m_record + 4) - F32(m_record + 8));
        m_phase = Random() * static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        m_follow = m_record[24] != 0;
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        const float period = static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        if (!(period > 0.0f)) {
            return;
        }
        const float strength = I32(m_record + 16) != 0 ? F32(m_record + 28) : 0.0f;
        t[6] = F32(m_record + 8) + PhaseStep(m_phase, period, m_follow, frame, strength, true) * m_amplitude;
    }
    void DetachFromClock() override { m_follow = false; }
    bool GetLoopingChannel(LoopingChannel* out) const override
    {
        const float period = static_cast<float>(U32(m_record + 12)) / kFramesPerSecond;
        if (!(period > 0.0f)) {
            return false;
        }
        out->phase = m_phase;
        out->period = period;
        out->scale = m_amplitude;
        out->offset = F32(m_record + 8);
        out->strength = I32(m_record + 16) != 0 ? F32(m_record + 28) : 0.0f;
        out->rate = GetRate();
        out->coordinate = 6;
        out->follow = m_follow;
        out->goesBack = true;
        return true;
    }
    void SetLoopingPhase(float phase) override { m_phase = phase; }

private:
    float m_phase = 0.0f;
    float m_amplitude = 0.0f;
    bool m_follow = false;
};

class Combined final : public ProceduralMotion {
public:
    static constexpr uint32_t kTranslation[3] = {8, 60, 112};
    static constexpr uint32_t kRotation[3] = {168, 208, 248};

    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        float longest = 0.0f;
        for (uint32_t i = 0; i < 3; ++i) {
            const uint8_t* c = m_record + kTranslation[i];
            const float range = F32(c + 4) - F32(c);
            m_amplitude[i] = Factor(F32(c + 16)) * range;
            m_midpoint[i] = range / 2.0f + F32(c);
            longest = std::max(longest, static_cast<float>(U32(c + 8)));
        }
        const float translationPhase = Random() * longest / kFramesPerSecond;
        longest = 0.0f;
        for (uint32_t i = 0; i < 3; ++i) {
            longest = std::max(longest, static_cast<float>(U32(m_record + kRotation[i] + 4)));
        }
        const float rotationPhase = Random() * longest / kFramesPerSecond;
        for (uint32_t i = 0; i < 3; ++i) {
            m_translationPhase[i] = translationPhase;
            m_rotationPhase[i] = rotationPhase;
        }
        m_scaleAmplitude = Factor(F32(m_record + 312)) * (F32(m_record + 296) - F32(m_record + 300));
        m_scalePhase = Random() * static_cast<float>(U32(m_record + 304)) / kFramesPerSecond;
        m_follow[0] = m_record[164] != 0;
        m_follow[1] = m_record[288] != 0;
        m_follow[2] = m_record[316] != 0;
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        if (I32(m_record + 4) != 0) {
            for (uint32_t i = 0; i < 3; ++i) {
                const uint8_t* c = m_record + kTranslation[i];
                const float period = static_cast<float>(U32(c + 8)) / kFramesPerSecond;
                if (period > 0.0f) {
                    const float strength = I32(c + 12) != 0 ? F32(c + 24) : 0.0f;
                    const float eased = PhaseStep(m_translationPhase[i], period, m_follow[0], frame, strength, c[20] == 0);
                    t[i] = m_midpoint[i] - 0.5f * m_amplitude[i] + eased * m_amplitude[i];
                }
            }
        }
        if (m_record[165] != 0) {
            for (uint32_t i = 0; i < 3; ++i) {
                const uint8_t* c = m_record + kRotation[i];
                const float period = static_cast<float>(U32(c + 4)) / kFramesPerSecond;
                if (period > 0.0f) {
                    (void)PhaseStep(m_rotationPhase[i], period, m_follow[1], frame, 0.0f, false);
                    t[3 + i] = SpinAngle(m_rotationPhase[i], period, I32(c) == 1);
                }
            }
        }
        if (m_record[289] != 0) {
            const float period = static_cast<float>(U32(m_record + 304)) / kFramesPerSecond;
            if (period > 0.0f) {
                const float strength = I32(m_record + 308) != 0 ? F32(m_record + 320) : 0.0f;
                t[6] = F32(m_record + 300) + PhaseStep(m_scalePhase, period, m_follow[2], frame, strength, true) * m_scaleAmplitude;
            }
        }
    }
    void DetachFromClock() override { m_follow[0] = m_follow[1] = m_follow[2] = false; }

private:
    float m_translationPhase[3] = {};
    float m_amplitude[3] = {};
    float m_midpoint[3] = {};
    float m_rotationPhase[3] = {};
    float m_scalePhase = 0.0f;
    float m_scaleAmplitude = 0.0f;
    bool m_follow[3] = {};
};

class Travel final : public ProceduralMotion {
public:
    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        m_speed = F32(m_record + 8);
        SceneNode* node = m_target != nullptr ? m_target->GetMotionNode() : nullptr;
        for (uint32_t i = 0; i < 3; ++i) {
            m_start[i] = node != nullptr ? node->GetPosition()[i] : 0.0f;
        }
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        const uint8_t* d = m_record + I32(m_record + 4);
        float direction[3] = {F32(d), F32(d + 4), F32(d + 8)};
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        // A zero direction has no way to go: the node stays where it is.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            return;
        }
        for (float& v : direction) {
            v /= length;
        }
        m_speed += F32(m_record + 16) * frame.seconds;
        const float top = F32(m_record + 12);
        if (top > 0.0f) {
            m_speed = std::min(m_speed, top);
        }
        float after[3];
        float distance = 0.0f;
        for (uint32_t i = 0; i < 3; ++i) {
            after[i] = t[i] + m_speed * direction[i] * frame.seconds;
            distance += (after[i] - m_start[i]) * (after[i] - m_start[i]);
        }
        distance = std::sqrt(distance);
        const float range = F32(m_record + 20);
        if (!(range > 0.0f) || distance <= range) {
            for (uint32_t i = 0; i < 3; ++i) {
                t[i] = after[i];
            }
            return;
        }
        const int32_t mode = I32(m_record + 24);
        const float from = mode == 3 ? distance - range : range;
        for (uint32_t i = 0; i < 3; ++i) {
            t[i] = m_start[i] + from * direction[i];
        }
        if (mode == 2 && m_target != nullptr) {
            m_target->SetOffReason(false, 0);
            m_target->SetCollisionEnabled(false);
        } else if (mode == 3 && m_record[28] != 0) {
            if (Renderer* renderer = Renderer::Get()) {
                renderer->RaiseRequestFlags(kRendererRestartFlag);
            }
        }
    }

private:
    float m_start[3] = {};
    float m_speed = 0.0f;
};

class Swing final : public ProceduralMotion {
public:
    static constexpr uint32_t kEnabled[3] = {4, 22, 38};
    static constexpr uint32_t kAmplitude[3] = {8, 24, 40};
    static constexpr uint32_t kEase[3] = {12, 28, 44};
    static constexpr uint32_t kRange[3] = {16, 32, 48};
    static constexpr uint32_t kNewOffsets[3] = {20, 36, 52};
    static constexpr uint32_t kSeparateEnd[3] = {21, 37, 53};
    static constexpr uint32_t kStrength[3] = {64, 68, 72};

    using ProceduralMotion::ProceduralMotion;
    void Randomize() override
    {
        m_follow = m_record[60] != 0;
        m_phase = Random() * F32(m_record + 56) / kFramesPerSecond;
        for (uint32_t i = 0; i < 3; ++i) {
            Channel& c = m_channels[i];
            c.enabled = m_record[kEnabled[i]] != 0;
            if (!c.enabled) {
                continue;
            }
            c.newOffsets = m_record[kNewOffsets[i]] != 0;
            c.separateEnd = m_record[kSeparateEnd[i]] != 0;
            c.amplitude = F32(m_record + kAmplitude[i]);
            c.ease = I32(m_record + kEase[i]) != 0;
            c.strength = F32(m_record + kStrength[i]);
            c.range = F32(m_record + kRange[i]);
            c.start = Random() * c.range;
            c.end = c.separateEnd ? Random() * c.range : c.start;
        }
    }
    void Evaluate(const MotionFrame& frame, float t[7]) override
    {
        const float period = F32(m_record + 56) / kFramesPerSecond;
        if (!(period > 0.0f)) {
            return;
        }
        if (m_follow) {
            m_phase = std::fmod(frame.sharedClock, period);
        }
        m_phase += frame.seconds;
        if (m_phase > period / 2.0f && !m_halfPassed) {
            for (Channel& c : m_channels) {
                if (c.enabled) {
                    c.start = Random() * c.range;
                    if (c.newOffsets) {
                        c.end = Random() * c.range;
                    }
                }
            }
            m_halfPassed = true;
            m_restarted = false;
        }
        if (m_phase >= period) {
            m_phase -= period;
            if (!m_restarted) {
                for (Channel& c : m_channels) {
                    if (!c.enabled) {
                        continue;
                    }
                    if (c.newOffsets) {
                        c.start = Random() * c.range;
                        c.end = Random() * c.range;
                    } else if (c.separateEnd) {
                        c.end = Random() * c.range;
                    } else {
                        c.end = c.start;
                    }
                }
            }
            m_restarted = true;
            m_halfPassed = false;
        }
        const float h = 2.0f * m_phase / period;
        const float f = h - std::floor(h);
        for (uint32_t i = 0; i < 3; ++i) {
            const Channel& c = m_channels[i];
            if (!c.enabled) {
                continue;
            }
            float eased = EaseCurve(c.ease ? c.strength : 0.0f, f, 3.0f);
            if (h >= 1.0f && !c.newOffsets) {
                eased = 1.0f - eased;
            }
            t[3 + i] = ((c.amplitude - c.end - c.start) * eased - (0.5f * c.amplitude - c.start)) * kDegrees;
        }
    }
    void DetachFromClock() override { m_follow = false; }

private:
    struct Channel {
        bool enabled = false;
        bool newOffsets = false;
        bool separateEnd = false;
        bool ease = false;
        float amplitude = 0.0f;
        float strength = 0.0f;
        float start = 0.0f;
        float end = 0.0f;
        float range = 0.0f;
    };
    Channel m_channels[3];
    float m_phase = 0.0f;
    bool m_follow = false;
    bool m_halfPassed = false;
    bool m_restarted = false;
};

static_assert(sizeof(Combined) <= kMaxProceduralMotionSize && sizeof(Swing) <= kMaxProceduralMotionSize &&
              sizeof(Travel) <= kMaxProceduralMotionSize && sizeof(Oscillation) <= kMaxProceduralMotionSize);

}  // namespace procedural_motion

using namespace procedural_motion;

ProceduralMotion::ProceduralMotion(const uint8_t* record, ModelSetNode* target) : m_record(record), m_target(target) {}

ProceduralMotion::~ProceduralMotion()
{
    if (clockSystem != nullptr) {
        clockSystem->RemoveMotion(this);
    }
}

bool ProceduralMotion::IsSteady() const
{
    return m_state == kRunning && m_requested == kRunning && m_rateBlendDuration == 0.0f && m_target != nullptr &&
           m_target->GetMotionNode() != nullptr;
}

void ProceduralMotion::LeaveBatch()
{
    if (batchIndex >= 0 && clockSystem != nullptr) {
        clockSystem->TakeFromBatch(this);
    }
}

int32_t ProceduralMotion::GetKind() const
{
    return I32(m_record);
}

void ProceduralMotion::Start(float fadeInSeconds, bool reset)
{
    if (m_requested != kFadingOut && m_requested != kStopped) {
        return;
    }
    LeaveBatch();
    if (reset) {
        if (SceneNode* node = m_target != nullptr ? m_target->GetMotionNode() : nullptr) {
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            node->SetLocalTransform(zero, zero, 1.0f);
        }
        Randomize();
    }
    m_requestedFade = fadeInSeconds;
    m_requested = fadeInSeconds > 0.0f ? kFadingIn : kRunning;
}

void ProceduralMotion::Stop(float fadeOutSeconds)
{
    if (m_requested == kFadingOut || m_requested == kStopped) {
        return;
    }
    LeaveBatch();
    m_requestedFade = fadeOutSeconds;
    m_requested = fadeOutSeconds > 0.0f ? kFadingOut : kStopped;
    DetachFromClock();
}

void ProceduralMotion::BlendRate(float target, float seconds)
{
    LeaveBatch();
    m_rateTarget = target;
    m_rateBlendElapsed = 0.0f;
    m_rateBlendDuration = seconds > 0.0f ? seconds : 0.0f;
    if (m_rateBlendDuration == 0.0f) {
        m_rate = target;
    }
}

void ProceduralMotion::Run(float seconds, float sharedClock)
{
    if (m_requested != m_state) {
        m_state = m_requested;
        if (m_state == kFadingIn || m_state == kFadingOut) {
            m_fadeDuration = m_requestedFade;
            m_fadeElapsed = 0.0f;
        }
    }
    float fade = 1.0f;
    if (m_state == kFadingIn || m_state == kFadingOut) {
        m_fadeElapsed += seconds;
        if (m_fadeElapsed >= m_fadeDuration) {
            m_fadeElapsed = m_fadeDuration;
            m_requested = m_state == kFadingIn ? kRunning : kStopped;
        }
        const float done = m_fadeDuration > 0.0f ? m_fadeElapsed / m_fadeDuration : 1.0f;
        fade = m_state == kFadingIn ? done : 1.0f - done;
    }
    float rate = m_rate;
    if (m_rateBlendDuration > 0.0f) {
        m_rateBlendElapsed += seconds;
        if (m_rateBlendElapsed >= m_rateBlendDuration) {
            m_rate = rate = m_rateTarget;
            m_rateBlendDuration = 0.0f;
        } else {
            rate = m_rate + m_rateBlendElapsed / m_rateBlendDuration * (m_rateTarget - m_rate);
        }
    }
    if (m_target == nullptr) {
        return;
    }
    if (m_state == kStopped) {
        OnStopped();
        return;
    }
    SceneNode* node = m_target->GetMotionNode();
    if (node == nullptr) {
        return;
    }
    float transform[7];
    for (uint32_t i = 0; i < 3; ++i) {
        transform[i] = node->GetPosition()[i];
        transform[3 + i] = node->GetRotation()[i];
    }
    transform[6] = node->GetScale();
    Evaluate(MotionFrame{seconds * rate * fade, sharedClock}, transform);
    node->SetLocalTransform(transform, transform + 3, transform[6]);
}

ProceduralMotion* CreateProceduralMotion(const uint8_t* record, void* memory, ModelSetNode* target)
{
    if (record == nullptr || memory == nullptr) {
        return nullptr;
    }
    switch (I32(record)) {
    case 1: return ::new (memory) Oscillation(record, target);
    case 2: return ::new (memory) Spin(record, target);
    case 3: return ::new (memory) Pulse(record, target);
    case 4: return ::new (memory) Combined(record, target);
    case 5: return ::new (memory) Travel(record, target);
    case 6: return ::new (memory) Swing(record, target);
    default: return nullptr;
    }
}
