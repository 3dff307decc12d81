#pragma once
// ProceduralMotion: a motion that moves a model-set node by itself. A kind-2818 node may carry a
// motion record; the model-set build makes the motion of the record's kind (1 oscillating
// translation, 2 spin, 3 pulsing scale, 4 combined oscillation, 5 linear travel, 6 random
// swing) in its node block, gives the node a motion scene node and registers the motion with
// the MotionClockSystem, which runs it every frame. The motion rewrites the local transform of
// that motion scene node. Periods are in frames at 30 per second; a motion may follow the
// clock system's shared clock so that motions of one period stay in phase.
//
// States: 0 running, 1 fading in, 2 fading out, 3 stopped. Fades and rate blends scale the
// motion's speed, not its amplitude. A period of 0 frames leaves a channel still, and a zero
// travel direction travels nowhere. Used on the game update thread only.
#include <algorithm>
#include <cmath>
#include <cstdint>

class ModelSetNode;
class MotionClockSystem;
struct LoopingChannel;

// One frame as a motion sees it: the seconds it advances and the shared clock's value.
struct MotionFrame {
    float seconds = 0.0f;
    float sharedClock = 0.0f;
};

// The ease function: strength s in -1..1 blends a ramp t with a cubic ease in and out (s > 0)
// or out and in (s < 0); s of exactly 0 answers t. Inline: the motion batch eases every
// channel with it in one loop.
inline float EaseCurve(float strength, float t, float exponent)
{
    if (strength == 0.0f) {
        return t;
    }
    // Every motion eases with the cube; a general power costs more than the rest of a motion.
    const auto power = [exponent](float x) { return exponent == 3.0f ? x * x * x : std::pow(x, exponent); };
    const float u = std::clamp(t, 0.0f, 1.0f);
    float e;
    if (strength > 0.0f) {
        e = u < 0.5f ? 0.5f * power(2.0f * u) : 0.5f + 0.5f * (1.0f - power(std::fabs(2.0f * u - 2.0f)));
    } else {
        e = u < 0.5f ? 0.5f * (1.0f - power(std::fabs(2.0f * u - 1.0f))) : 0.5f + 0.5f * power(2.0f * u - 1.0f);
    }
    return t + std::fabs(strength) * (e - t);
}

class ProceduralMotion {
public:
    enum State : uint32_t { kRunning = 0, kFadingIn = 1, kFadingOut = 2, kStopped = 3 };

    ProceduralMotion(const uint8_t* record, ModelSetNode* target);
    virtual ~ProceduralMotion();
    ProceduralMotion(const ProceduralMotion&) = delete;
    ProceduralMotion& operator=(const ProceduralMotion&) = delete;

    // Draws random phases and factors; called once after creation.
    virtual void Randomize() = 0;
    // Moves the seven local-transform values (position, Euler rotation, scale) in place.
    virtual void Evaluate(const MotionFrame& frame, float transform[7]) = 0;
    virtual void OnStopped() {}
    virtual void DetachFromClock() {}
    // The motion as one looping channel that the clock system may run in its batch; false for
    // motions that are not one (or that leave their node still).
    virtual bool GetLoopingChannel(LoopingChannel* out) const
    {
        (void)out;
        return false;
    }
    // The phase the batch hands back when it returns the channel.
    virtual void SetLoopingPhase(float phase) { (void)phase; }
    // Running with nothing pending (no fade, no rate blend, no start or stop asked) on a node
    // with a motion scene node: its channel, if it has one, may run in the batch.
    bool IsSteady() const;

    // Starts or resumes a fading-out or stopped motion (a fade of 0 or less starts at once);
    // `reset` first puts the target back to the identity and draws again.
    void Start(float fadeInSeconds, bool reset);
    // Stops a running or fading-in motion (a fade of 0 or less stops at once) and leaves the
    // shared clock.
    void Stop(float fadeOutSeconds);
    // Moves the rate to `target` over `seconds` (at once for 0 or less).
    void BlendRate(float target, float seconds);
    // One frame: state changes, fade, rate, then the evaluation on the target's motion node.
    void Run(float seconds, float sharedClock);

    State GetState() const { return m_state; }
    State GetRequestedState() const { return m_requested; }
    float GetRate() const { return m_rate; }
    ModelSetNode* GetTarget() const { return m_target; }
    const uint8_t* GetRecordData() const { return m_record; }
    int32_t GetKind() const;

    // Links of the clock system's list, the system it is registered with, and its place in the
    // system's batch (-1 while it runs on its own).
    ProceduralMotion* previous = nullptr;
    ProceduralMotion* next = nullptr;
    MotionClockSystem* clockSystem = nullptr;
    int32_t batchIndex = -1;

protected:
    // Before any change to the motion: a channel in the batch comes back with its phase.
    void LeaveBatch();

    const uint8_t* m_record = nullptr;
    ModelSetNode* m_target = nullptr;

private:
    State m_state = kRunning;
    State m_requested = kRunning;
    float m_fadeElapsed = 0.0f;
    float m_fadeDuration = 0.0f;
    float m_requestedFade = 0.0f;
    float m_rate = 1.0f;
    float m_rateBlendDuration = 0.0f;
    float m_rateBlendElapsed = 0.0f;
    float m_rateTarget = 1.0f;
};

// The largest motion object, for the node block's sizing.
constexpr uint32_t kMaxProceduralMotionSize = 256;

// Builds the motion of the record's kind (1..6) in `memory` (kMaxProceduralMotionSize bytes,
// 16-byte aligned) and answers it; any other kind answers null and builds nothing.
ProceduralMotion* CreateProceduralMotion(const uint8_t* record, void* memory, ModelSetNode* target);
