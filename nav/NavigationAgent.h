#pragma once
// NavigationAgent: an entity's agent in the navigation world: where the navigation library
// believes the agent stands, its parameter block, its 15 state bits and 15 parameter bits, its
// mover and the path and motion snapshots the agent's owner takes each frame. Made and destroyed
// only by the NavigationSystem; the owning component keeps the pointer until it hands it back.
// The owner's game-thread steps and its worker step touch it in different frame phases.
#include <cstdint>

#include "nav/ZelkMover.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

// The agent's movement settings (the library's parameter block, as far as the game writes it).
struct NavAgentParams {
    static constexpr uint32_t kOverrideCount = 32;
    // Bits of linkFlags: links the agent may take.
    static constexpr uint32_t kClimbLinks = 0x2;
    static constexpr uint32_t kDescendLinks = 0x4;
    static constexpr uint32_t kJumpLinks = 0x20;

    float speed = 0.0f;
    uint32_t speedOne = 0;     // written as 1 with the speed
    float speedTwo = 0.0f;     // written as 2.0 with the speed
    float radii[3] = {0.5f, 0.5f, 0.5f};  // the three size parameters of the agent
    // The tunables an owner's override block may replace.
    float tunables[7] = {};
    uint8_t tunableByte = 0;
    uint32_t capabilityMask = 0;
    uint32_t capabilityComplement = 0xFFFFFFFFu;
    uint32_t areaMask = 0;
    uint32_t valueAfterArea = 0;  // non-zero: agent state bit 1 on
    uint32_t movementMask = 0x6;
    uint32_t linkFlags = 0;
    // Per-bit overrides of the capability mask: 1 sets the bit, any other non-zero value clears it.
    uint8_t overrides[kOverrideCount] = {};

    // The capability mask with the override bytes applied.
    uint32_t EffectiveCapabilityMask() const
    {
        uint32_t mask = capabilityMask;
        for (uint32_t bit = 0; bit < kOverrideCount; ++bit) {
            if (overrides[bit] == 1) {
                mask |= 1u << bit;
            } else if (overrides[bit] != 0) {
                mask &= ~(1u << bit);
            }
        }
        return mask;
    }
};

class NavigationAgent {
public:
    // Flag word.
    static constexpr uint32_t kAllParamBitsSet = 0x1;
    static constexpr uint32_t kSettingsDirty = 0x10;
    static constexpr uint32_t kResetPosition = 0x40;
    static constexpr uint32_t kResetFacing = 0x80;
    static constexpr uint32_t kTeleport = 0x400;
    static constexpr uint32_t kStateBitsChanged = 0x800;
    static constexpr uint32_t kGoalActive = 0x1000;
    static constexpr uint32_t kLinkTarget = 0x4000;
    static constexpr uint32_t kSnapshotValid = 0x10000;
    static constexpr uint32_t kBitCount = 15;
    static constexpr uint32_t kAllBits = (1u << kBitCount) - 1;

    NavigationAgent(uint32_t entityId, const WorldPosition& position, const Vector3& facing, const NavAgentParams& params)
        : entityId(entityId), position(position), facing(facing), params(params)
    {
    }

    // One of the 15 state bits (bit below 15); a change sets kStateBitsChanged. True when it changed.
    bool SetStateBit(uint32_t bit, bool on)
    {
        if (bit >= kBitCount) {
            return false;
        }
        const uint32_t next = on ? (stateBits | (1u << bit)) : (stateBits & ~(1u << bit));
        if (next == stateBits) {
            return false;
        }
        stateBits = next;
        flags |= kStateBitsChanged;
        return true;
    }
    // One of the 15 parameter bits; kAllParamBitsSet follows whether all 15 are set.
    bool SetParamBit(uint32_t bit, bool on)
    {
        if (bit >= kBitCount) {
            return false;
        }
        const uint32_t next = on ? (paramBits | (1u << bit)) : (paramBits & ~(1u << bit));
        if (next == paramBits) {
            return false;
        }
        paramBits = next;
        flags = paramBits == kAllBits ? (flags | kAllParamBitsSet) : (flags & ~kAllParamBitsSet);
        return true;
    }
    bool GetStateBit(uint32_t bit) const { return bit < kBitCount && ((stateBits >> bit) & 1u) != 0; }
    bool GetParamBit(uint32_t bit) const { return bit < kBitCount && ((paramBits >> bit) & 1u) != 0; }

    void SetPosition(const WorldPosition& at) { position = at; }
    void SetFacing(const Vector3& direction) { facing = direction; }
    void SetPlayerDriven(bool on) { playerDriven = on; }
    // Readies the goal the owner just stored (target position and goal parameters).
    void PrepareGoal() { ++preparedGoals; }
    void SetLinkHold(bool on) { linkHold = on; }
    void SetLinkDirection(const Vector3& direction) { linkDirection = direction; }
    // The next point of the agent's path; false when it has none.
    bool GetPathPoint(WorldPosition* out) const
    {
        if (!hasPathPoint) {
            return false;
        }
        *out = pathPoint;
        return true;
    }
    const WorldPosition& GetTargetPosition() const { return targetPosition; }

    uint32_t entityId;
    uint32_t flags = kAllParamBitsSet;
    uint32_t stateBits = kAllBits;
    uint32_t paramBits = kAllBits;
    WorldPosition position;
    Vector3 facing;
    NavAgentParams params;
    zelk::Mover mover;
    // What the owner's worker step copied from the mover this frame (valid with kSnapshotValid).
    WorldPosition snapshotPathPoint;
    bool snapshotHasPathPoint = false;
    zelk::MotionRecord motionSnapshot;
    // The path point the mover leads to (the library writes it; tests set it).
    WorldPosition pathPoint;
    bool hasPathPoint = false;
    WorldPosition targetPosition;
    zelk::GotoParams goalParams;
    Vector3 linkDirection;
    bool playerDriven = false;
    bool linkHold = false;
    uint32_t preparedGoals = 0;
};
