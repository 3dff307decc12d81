#pragma once
// The navigation library's movement controller as the game uses it (namespace zelk): the goal
// parameters of a move, handles to library objects and the mover of an agent. This is the least
// the agents need: the mover keeps the goal it was given, its state, motion and path-step link so
// that the path following can be put behind it. Each operation is meant to run under the
// library's shared lock; the game calls them from the frame steps of the agents' manager.
#include <cstdint>
#include <limits>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class NavigationLink;

namespace zelk {

// Goal parameters of a mover.
struct GotoParams {
    float distance = -1.0f;  // -1: the default arrival distance
    float speed = 0.0f;
    float maximum = std::numeric_limits<float>::max();
    uint16_t one = 1;
    uint8_t flag = 0;
    uint32_t words[2] = {};
};

// A handle to a library object (a path step, a link): Reset lets the proxy go.
struct HandleRef {
    const void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};

// The mover's motion: motion vector, heading in degrees and facing vector.
struct MotionRecord {
    Vector3 motion;
    float heading = 0.0f;
    Vector3 facing;
};

class Mover {
public:
    // Mover states; 3 is also what a missing mover reports.
    static constexpr uint32_t kStateIdle = 0;
    static constexpr uint32_t kStateTurning = 3;

    void GotoPos(const WorldPosition& goal, const GotoParams& parameters, uint32_t flag)
    {
        m_goal = goal;
        m_params = parameters;
        m_gotoFlag = flag;
        m_hasGoal = true;
        ++m_gotos;
    }
    void Stop(uint32_t stopMode)
    {
        m_hasGoal = false;
        m_moving = false;
        m_lastStopMode = stopMode;
        ++m_stops;
    }
    bool IsMoving(uint32_t flag = 0) const { return (void)flag, m_moving; }
    bool IsIdle() const { return !m_moving && !m_hasGoal; }
    // The next link of the path and the distance to it; false when the path has none.
    bool GetNextLink(HandleRef* link, float* distance) const
    {
        link->object = m_nextLink;
        if (distance != nullptr) {
            *distance = m_nextLinkDistance;
        }
        return m_nextLink != nullptr;
    }
    void GetMotion(MotionRecord* out) const { *out = m_motion; }
    uint32_t GetState() const { return m_state; }
    void GetVelocity(Vector3* out) const { *out = m_motion.motion; }
    void Start() { m_moving = true; }
    // Clamped to 0.01..1.
    void SetSpeedScale(float scale) { m_speedScale = scale < 0.01f ? 0.01f : (scale > 1.0f ? 1.0f : scale); }
    void SetDesiredMotion(const Vector3& motion, float value)
    {
        m_desired = motion;
        m_desiredValue = value;
        ++m_desiredCount;
    }
    void SteerTo(const WorldPosition& position, const Vector3& direction)
    {
        m_steerPosition = position;
        m_desired = direction;
        ++m_steerCount;
    }
    void SetFollowTarget(const void* agent, uint32_t parameters)
    {
        m_followTarget = agent;
        m_followParameters = parameters;
    }
    // The repulsor that keeps other agents away: the entity and its kind mask.
    void SetRepulsor(uint32_t entityId, uint32_t kindMask)
    {
        m_repulsorEntity = entityId;
        m_repulsorKinds = kindMask;
    }

    // What the path following reports (set by the library; tests set it).
    void SetState(uint32_t state) { m_state = state; }
    void SetMotion(const MotionRecord& motion) { m_motion = motion; }
    void SetMoving(bool moving) { m_moving = moving; }
    void SetNextLink(const NavigationLink* link, float distance = 0.0f)
    {
        m_nextLink = link;
        m_nextLinkDistance = distance;
    }
    uint8_t reportByte = 0;
    uint8_t kindByte = 0;
    uint8_t goalStateReport = 0;
    // Kind bits of the link at the current path step.
    uint32_t stepLinkKind = 0;

    bool HasGoal() const { return m_hasGoal; }
    const WorldPosition& GetGoal() const { return m_goal; }
    const GotoParams& GetGoalParams() const { return m_params; }
    uint32_t GetGotoCount() const { return m_gotos; }
    uint32_t GetStopCount() const { return m_stops; }
    uint32_t GetLastStopMode() const { return m_lastStopMode; }
    float GetSpeedScale() const { return m_speedScale; }
    const Vector3& GetDesiredMotion() const { return m_desired; }
    uint32_t GetDesiredCount() const { return m_desiredCount; }
    const void* GetFollowTarget() const { return m_followTarget; }
    uint32_t GetRepulsorKinds() const { return m_repulsorKinds; }
    uint32_t GetRepulsorEntity() const { return m_repulsorEntity; }

private:
    WorldPosition m_goal;
    GotoParams m_params;
    MotionRecord m_motion;
    WorldPosition m_steerPosition;
    Vector3 m_desired;
    const NavigationLink* m_nextLink = nullptr;
    const void* m_followTarget = nullptr;
    float m_nextLinkDistance = 0.0f;
    float m_speedScale = 1.0f;
    float m_desiredValue = 0.0f;
    uint32_t m_state = kStateIdle;
    uint32_t m_gotoFlag = 0;
    uint32_t m_gotos = 0;
    uint32_t m_stops = 0;
    uint32_t m_lastStopMode = 0;
    uint32_t m_desiredCount = 0;
    uint32_t m_steerCount = 0;
    uint32_t m_followParameters = 0;
    uint32_t m_repulsorEntity = 0;
    uint32_t m_repulsorKinds = 0;
    bool m_hasGoal = false;
    bool m_moving = false;
};

}  // namespace zelk
