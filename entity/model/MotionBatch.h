#pragma once
// MotionBatch: the looping motion channels (oscillations and pulses) that the MotionClockSystem
// runs together rather than one motion at a time. A motion that runs steadily (no fade, no rate
// blend, no pending start or stop) hands its channel over; the batch keeps the channels as
// arrays, advances every phase in one pass, eases them in a second and writes each result into
// its node's motion scene node in a third. Any request to the motion (start, stop, rate blend,
// removal) takes its channel back first, with its phase, so the motion resumes where the batch
// left it. Owned by the MotionClockSystem; game update thread only.
#include <cstdint>
#include <vector>

class ProceduralMotion;
class SceneNode;

// One looping channel: the phase runs over the period (seconds); the eased phase e (going back
// in the second half when asked) gives scale x e + offset, written to the local-transform value
// at `coordinate` (0..2 position, 6 scale).
struct LoopingChannel {
    float phase = 0.0f;
    float period = 0.0f;
    float scale = 0.0f;
    float offset = 0.0f;
    float strength = 0.0f;
    float rate = 1.0f;
    int32_t coordinate = -1;
    bool follow = false;
    bool goesBack = true;
};

class MotionBatch {
public:
    // Takes the motion's channel (the motion remembers its index).
    void Add(ProceduralMotion* motion, SceneNode* node, const LoopingChannel& channel);
    // Hands the channel's phase back to the motion and drops it; the last channel takes its place.
    void Remove(ProceduralMotion* motion);
    // One frame of every channel: `seconds` scaled by each channel's rate, `sharedClock` for the
    // channels that follow it.
    void Run(float seconds, float sharedClock);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_motions.size()); }
    ProceduralMotion* GetMotion(uint32_t i) const { return m_motions[i]; }
    // Hands every phase back and drops every channel.
    void Clear();

private:
    std::vector<float> m_phase;
    std::vector<float> m_period;
    std::vector<float> m_scale;
    std::vector<float> m_offset;
    std::vector<float> m_strength;
    std::vector<float> m_rate;
    std::vector<float> m_follow;  // 1 follows the shared clock, 0 runs its own phase
    std::vector<float> m_goesBack;  // 1 goes back in the second half
    std::vector<float> m_value;
    std::vector<int32_t> m_coordinate;
    std::vector<SceneNode*> m_nodes;
    std::vector<ProceduralMotion*> m_motions;
};
