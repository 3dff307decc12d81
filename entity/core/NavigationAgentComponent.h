#pragma once
// NavigationAgentComponent (component type 19): binds an entity, normally a character, to an
// agent of the navigation service. The agent is made when the entity is activated; the component
// keeps the agent's settings in step with the character (mode, speed, capability bits,
// overrides), turns move requests into goals of the agent's mover, drives the agent from the
// character each frame and reads the mover's path back into MoveCommands. Requests and settings
// come from the game thread; the worker step reads the agent and mover in its own frame phase.
// Without an agent every operation that needs one does nothing and reports failure.
#include <cstdint>

#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "entity/core/MoveCommand.h"
#include "entity/core/NavigationCharacterSource.h"
#include "nav/NavigationAgent.h"
#include "nav/ZelkMover.h"
#include "platform/scene/WorldPosition.h"

class AttachedObjectComponent;
class DeltaTimer;
struct NavQuerySettings;

// Whether the point at `position` lies on a polygon of the blocking areas (first flag word 0x4000000
// or 0x8000000, second 0x8000000) that the given area flags cannot leave: the closest point over
// all areas is on such a polygon and the closest point over the given areas less those two is
// missing or at least the navigation system's tolerance away (horizontally). False without the
// navigation system or a point.
bool QueryNavigationPath(const WorldPosition& position, const NavQuerySettings& settings, uint32_t areaFlags);

class NavigationAgentComponent final : public TypedComponent<NavigationAgentComponent> {
public:
    // Flags.
    static constexpr uint32_t kMoveRequested = 1u << 0;
    static constexpr uint32_t kStopRequested = 1u << 1;
    static constexpr uint32_t kSettingsDirty = 1u << 2;
    static constexpr uint32_t kModeChanged = 1u << 3;
    static constexpr uint32_t kFollowPending = 1u << 4;
    static constexpr uint32_t kRefuseZeroLimit = 1u << 5;
    static constexpr uint32_t kWasPlayer = 1u << 7;
    static constexpr uint32_t kMoverReport = 1u << 8;
    static constexpr uint32_t kStandingOnPath = 1u << 9;
    static constexpr uint32_t kClimbLinkMet = 1u << 10;
    static constexpr uint32_t kJumpLinkMet = 1u << 11;
    static constexpr uint32_t kControlMode = 1u << 12;
    static constexpr uint32_t kMoverKind = 1u << 13;
    static constexpr uint32_t kPlacedDirectly = 1u << 14;
    static constexpr uint32_t kResetLastUpdate = 1u << 15;
    static constexpr uint32_t kResetTwice = 1u << 16;
    static constexpr uint32_t kGoalReport = 1u << 17;
    static constexpr uint32_t kEnabled = 1u << 18;
    static constexpr uint32_t kActivated = 1u << 19;
    static constexpr uint32_t kCategory2 = 1u << 20;
    static constexpr uint32_t kStuckDetectionWanted = 1u << 21;
    static constexpr uint32_t kStuckDetectionAllowed = 1u << 22;
    static constexpr uint32_t kStuck = 1u << 23;
    static constexpr uint32_t kUpdatesDisabled = 1u << 24;
    static constexpr uint32_t kUpdatedThisFrame = 1u << 25;
    static constexpr uint32_t kIgnoreBodyEvent1 = 1u << 26;
    static constexpr uint32_t kFalling = 1u << 27;
    // The character sets it while its object is engaged or held.
    static constexpr uint32_t kObjectStateFlag = kStuckDetectionWanted;

    // MoveTo results.
    static constexpr uint32_t kRequested = 0;
    static constexpr uint32_t kNoAgent = 1;
    static constexpr uint32_t kAlreadyThere = 2;

    static constexpr uint32_t kOverrideCount = NavAgentParams::kOverrideCount;
    static constexpr uint8_t kStuckCountdown = 10;
    static constexpr float kRepathSeconds = 3.0f;

    // What OverrideSettings stores: seven floats and a byte replacing the settings' own, a value
    // and the capability bits enabled in `enableMask`.
    struct Overrides {
        float floats[7] = {};
        uint8_t byte = 0;
        uint8_t flagSet = 0;   // the 32-bit value applies
        int32_t value = -1;
        uint32_t capabilityMask = 0;
        uint32_t enableMask = 0;
    };

    NavigationAgentComponent();
    ~NavigationAgentComponent() override;

    // Request a move; kRequested, kNoAgent or kAlreadyThere (see the source).
    uint32_t MoveTo(const WorldPosition& target, const zelk::GotoParams& params, uint32_t extra = 0);
    // Default goal parameters with the speed and the distance replaced when not negative.
    uint32_t MoveToWithSpeed(const WorldPosition& target, float speed, float distance);
    // Stores the value as the stop mode; immediate stops the mover's goal now, otherwise the next
    // update stops and a pending request is dropped.
    void StopMove(uint32_t immediate);
    void SetPositionAndFacing(const WorldPosition& position, const Vector3& facing, bool teleport);
    void HoldPosition(bool stopFirst);
    // One of the agent's 15 state bits; true when it changed (false without an agent).
    bool SetAgentFlag(uint32_t bit, bool on);
    // One of the agent's 15 parameter bits; true when it changed.
    bool SetAgentParamFlag(uint32_t bit, bool on);
    void SetCapabilityBit(uint32_t bit, bool on);
    void SetAreaBit(uint32_t bit, bool on);
    // The agent's capability mask with its 32 override bytes applied; 0 without an agent.
    uint32_t GetCapabilityMask() const;
    // Override byte `slot` of the agent (0 none, 1 on, other off); a change marks the agent dirty.
    void SetSlotByte(uint32_t slot, uint8_t value);
    uint8_t GetSlotByte(uint32_t slot) const;
    bool SetBlockMask(uint32_t bit, bool on);
    void SetMode(uint32_t mode, bool force);
    void SetSpeed(float speed);
    void OverrideSettings(const Overrides& block);
    void ApplySettings();
    bool IsMoving() const;
    bool GetPathPoint(WorldPosition* out) const;
    uint32_t GetLinkKind() const;
    void GetPosition(WorldPosition* out) const;

    // Frame work (the manager's steps).
    void Register();
    void PreUpdate();
    void WorkerStep();
    void Update(const DeltaTimer& timer);
    bool ProcessMoverState(NavigationMoveRecord* record);

    void Shutdown(Entity* entity) override;
    void OnEntityStateBit(const EntityStateChange& change) override;

    NavigationAgent* GetAgent() const { return m_agent; }
    uint32_t GetMode() const { return m_mode; }
    float GetRepathTimer() const { return m_repathTimer; }
    uint8_t GetStuckCounter() const { return m_stuckCounter; }
    uint32_t GetBlockMask() const { return m_blockMask; }
    uint32_t GetStopMode() const { return m_stopMode; }
    const WorldPosition& GetMoveTarget() const { return m_moveTarget; }
    bool HasMoveStart() const { return m_hasMoveStart; }
    const zelk::GotoParams& GetGoalParams() const { return m_goalParams; }

    uint32_t flags = kStuckDetectionWanted;
    // The settings ApplySettings writes into the agent.
    NavAgentParams settings;
    float speedFloor = -1.0f;
    float fixedSpeed = -1.0f;
    float stopDistance = 0.0f;
    float minimumStep = 1.0f;
    float minimumClimb = 2.0f;
    float arrivalRadius = 0.1f;
    float leashRadius = 0.0f;
    float stuckDistance = 0.0f;
    float maximumSpeed = 3.4028235e38f;
    uint32_t followTargetId = 0;
    uint32_t followParameters = 0;
    uint8_t blockByte = 0;  // the byte after the block mask: 0 turns capability bit 24 on

private:
    class BodyListener final : public CharacterBodyListener {
    public:
        explicit BodyListener(NavigationAgentComponent& owner) : m_owner(owner) {}
        void OnTeleported(CharacterBodyComponent& body, uint32_t reason) override;

    private:
        NavigationAgentComponent& m_owner;
    };

    bool ReadCharacter(NavigationCharacterState* out) const;
    bool IsPlayer() const;
    void GetFacing(Vector3* out) const;
    void LoadModeRow();
    bool Steer(float dt, const NavigationCharacterState& character);
    void RunStuckTest(bool player, const NavigationCharacterState& character);

    NavigationAgent* m_agent = nullptr;
    BodyListener m_bodyListener{*this};
    bool m_listening = false;
    Overrides m_overrides;
    bool m_overridesSet = false;
    uint32_t m_savedMode = 0;
    uint32_t m_mode = 0;
    float m_speed = 0.0f;
    float m_distanceToPath = 0.0f;
    float m_repathTimer = 0.0f;
    WorldPosition m_lastPosition;
    WorldPosition m_moveStart;
    WorldPosition m_moveTarget;
    uint32_t m_moveExtra = 0;
    bool m_hasMoveStart = false;
    bool m_hasMoveTarget = false;
    uint8_t m_stuckCounter = kStuckCountdown;
    zelk::GotoParams m_goalParams;
    uint32_t m_stopMode = 0;
    zelk::HandleRef m_pathStepLink;
    uint32_t m_blockMask = 0;
    bool m_resetThisUpdate = false;
};
