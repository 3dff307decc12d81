#pragma once
// ObjectAccessGate: how far an interactive object can be accessed right now: an access level 1..4
// (4 = fully accessible) combined as the minimum of five inputs (its base level, its game
// conditions, the streaming of its surroundings, its switch and its list check). The gate tells
// its owning object script when the level changes, keeps the access request the player made while
// the object was busy, runs the object's access mode and owns the object's state slot. Embedded
// by value in its object script; main thread only.
#include <cstdint>

#include "entity/scene/AccessModeStates.h"
#include "entity/scene/ObjectStateSlot.h"
#include "platform/scene/WorldPosition.h"
#include "world/StreamingInterestPoint.h"

class DeltaTimer;
class SceneScript;

// What the object script answers to its gate.
class ObjectAccessOwner {
public:
    virtual ~ObjectAccessOwner() = default;
    virtual void OnAccess(const ObjectStateRecord& record, int32_t request, DeltaTimer* timer)
    {
        (void)record, (void)request, (void)timer;
    }
    virtual void OnAccessLevel(int32_t level, bool starting, bool stopping) { (void)level, (void)starting, (void)stopping; }
    virtual bool CompletionQuery(int32_t level, int32_t argument) { (void)level, (void)argument; return true; }
};

struct ObjectAccessGateDesc {
    ObjectAccessOwner* owner = nullptr;
    bool locked = false;
    uint32_t conditionId = 0;
    uint32_t conditionSetId = 0;
    bool hasConditions = false;
    WorldPosition position;
    bool holdStreaming = false;
    // switch enabled, switch gate enabled, switch state, pair enabled, pair first, pair second
    uint8_t switchBytes[8] = {};
    int32_t listKind = 0;
    int32_t listId = 0;
    bool listCheck = false;
    ObjectStateSlotDesc slot;
    SceneScript* machineOwner = nullptr;
    uint8_t accessFlagBytes[2] = {};  // access allowed, second access mode
    SceneScript* reportingOwner = nullptr;
    uint8_t reportBytes[2] = {};  // report enabled, second report flag
};

class ObjectAccessGate final : public StreamingInterestCallbacks {
public:
    static constexpr int32_t kNoRequest = 14;
    static constexpr uint32_t kAccessAllowed = 1u << 0;
    static constexpr uint32_t kSecondMode = 1u << 1;
    static constexpr uint32_t kUpdateWanted = 1u << 2;
    static constexpr uint32_t kModeActive = 1u << 3;
    // Inputs.
    static constexpr uint32_t kBase = 0;
    static constexpr uint32_t kConditions = 1;
    static constexpr uint32_t kStreaming = 2;
    static constexpr uint32_t kSwitch = 3;
    static constexpr uint32_t kList = 4;

    ObjectAccessGate() = default;
    ~ObjectAccessGate() override;
    ObjectAccessGate(const ObjectAccessGate&) = delete;
    ObjectAccessGate& operator=(const ObjectAccessGate&) = delete;

    // With hold-streaming and a position, asks for a streaming interest point there.
    void Setup(const ObjectAccessGateDesc& desc);
    void Reset();
    void Start();
    void Stop();
    void Unlock();
    void Open();
    void Tick(DeltaTimer& timer);
    void SetSwitchState(uint8_t state);
    void SetPairState(uint8_t first, uint8_t second);
    bool OfferAccess(int32_t request);
    void FlushAccess(DeltaTimer* timer);
    void ReadState(int32_t* value, int32_t* b, int32_t* a) const;
    bool IsPlayerFree() const;
    void SetAccessMode(bool on);
    void SetReported(bool on);
    // Streaming callbacks for the gate's interest point: a level (1 or 2), completion (level 4,
    // unless the owner refuses it at level 2), whether the point may be let go (the owner decides
    // while the gate is at level 3 or 4) and the owner's answer to a query.
    void OnStreamingLevel(int32_t level) override;
    void OnStreamingComplete() override;
    bool MayReleaseStreaming() override;
    bool AnswerStreamingQuery(int32_t value) override;

    // Evaluates the inputs of the mask (bit n = input n) and, with notify, tells the owner.
    void Evaluate(uint32_t mask, bool notify);

    int32_t GetInput(uint32_t input) const { return m_inputs[input]; }
    int32_t GetLevel() const { return m_combined; }
    int32_t GetPendingRequest() const { return m_pending; }
    int32_t GetGateState() const { return m_gateState; }
    ObjectStateSlot& GetSlot() { return m_slot; }
    uint32_t GetAccessFlags() const { return m_accessMode.flags; }
    const SimpleStateMachine& GetAccessMachine() const { return m_machine; }
    void SetStreamingInterest(bool held, int32_t level)
    {
        m_hasInterestPoint = held;
        m_streamingLevel = level;
    }
    uint64_t GetInterestPoint() const { return m_interestPoint; }

private:
    void ReleaseInterestPoint();

    ObjectAccessOwner* m_owner = nullptr;
    int32_t m_baseLevel = 0;
    bool m_locked = false;
    uint32_t m_conditionId = 0;
    uint32_t m_conditionSetId = 0;
    bool m_hasConditions = false;
    bool m_conditionsLive = true;
    int32_t m_streamingLevel = 0;
    bool m_hasInterestPoint = false;
    uint64_t m_interestPoint = 0;
    uint8_t m_switch[8] = {};
    int32_t m_listKind = 0;
    int32_t m_listId = 0;
    bool m_listCheck = false;
    int32_t m_inputs[5] = {};
    int32_t m_combined = 0;
    bool m_running = false;
    ObjectStateSlot m_slot;
    AccessModeOwner m_accessMode;
    SimpleStateMachine m_machine;
    SceneScript* m_reportingOwner = nullptr;
    uint32_t m_reportFlags = 0;
    int32_t m_gateState = 0;
    int32_t m_pending = kNoRequest;
    bool m_starting = false;
    bool m_stopping = false;
};

// The reaction code of an access request given eight flags of the object script.
int32_t SelectAccessReaction(int32_t request, bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, bool f7, bool f8);
