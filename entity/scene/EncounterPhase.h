#pragma once
// EncounterPhase: one stage of a scripted encounter: a tree of script nodes (the spawn points,
// placed objects and elements of the stage), up to three condition objects, six task handles in
// four groups, optional links to the encounter's notifier, and a 19-state machine that switches
// all of these on and off together. A command names a target state; states 10 to 15 form a chain
// that the phase walks one state per completion until it reaches the target. The tree passes
// themselves (show, hide, activate, count, query, message) are the script runtime's, reached
// through EncounterTreePasses; the phase fixes when and with which arguments they run. Made,
// started, commanded and destroyed by its script's EncounterPhaseList; reference counted. Main
// thread only.
#include <cstdint>

#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptTaskHandle.h"
#include "entity/util/StateMachine.h"
#include "platform/core/RefCountedObject.h"

class DeltaTimer;
class EncounterNotifier;
class NodeBuildQuery;
class ScriptCondition;
class ScriptConditionFactory;
class ScriptTrigger;

// The script runtime's visitors over a phase's tree.
class EncounterTreePasses {
public:
    virtual ~EncounterTreePasses() = default;
    virtual void Show(ScriptNode& root, bool commandBit) { (void)root, (void)commandBit; }
    virtual void ShowHide(ScriptNode& root, bool shown) { (void)root, (void)shown; }
    virtual void Deactivate(ScriptNode& root) { (void)root; }
    virtual void PassA(ScriptNode& root, int32_t anchorValue) { (void)root, (void)anchorValue; }
    virtual void PassB(ScriptNode& root, bool b39, bool b38, bool b37) { (void)root, (void)b39, (void)b38, (void)b37; }
    virtual void Mode(ScriptNode& root, int32_t mode) { (void)root, (void)mode; }
    virtual bool Ready(ScriptNode& root) { (void)root; return true; }
    virtual void Message(ScriptNode& root, uint32_t message) { (void)root, (void)message; }
    virtual void Reset(ScriptNode& root, bool a, bool b) { (void)root, (void)a, (void)b; }
    virtual void Activate(ScriptNode& root) { (void)root; }
    virtual void Count(ScriptNode& root, uint64_t* total, uint64_t* alive, uint32_t* kinds)
    {
        (void)root, (void)total, (void)alive, (void)kinds;
    }
    virtual bool QueryA(ScriptNode& root) { (void)root; return false; }
    virtual bool GroupQuery(ScriptNode& root) { (void)root; return false; }
    virtual bool AnyAlive(ScriptNode& root) { (void)root; return false; }
    // Whether a child carries the value; `answer` gets that child's answer.
    virtual bool FindValue(ScriptNode& root, int32_t value, bool* answer)
    {
        (void)root, (void)value, (void)answer;
        return false;
    }
    // A child moves from its recorded state to `to` (0 to 4); answers the state it is recorded in.
    virtual int32_t MoveChild(ScriptNode& child, int32_t from, int32_t to) { (void)child, (void)from; return to; }
    virtual void ChildVisible(ScriptNode& child, bool visible) { (void)child, (void)visible; }
    // The root visitor that scripts run over every phase with a value of theirs.
    virtual void Root(ScriptNode& root, int32_t value) { (void)root, (void)value; }
};

// What the phases of one script share.
struct EncounterOwner {
    EncounterNotifier* notifier = nullptr;
    ScriptNode* scope = nullptr;  // the owner script's scope tree
    NodeBuildQuery* builder = nullptr;
    uint32_t builderDirty = 0;
    // The owner script's trigger as the phases read it.
    ScriptTrigger* trigger = nullptr;
    bool triggerEnabled = false;
    int32_t groupMode = 0;  // the trigger's state, 0 to 5
    bool checkOption = false;
    bool refreshOption = false;
    int32_t signalled = 0;
    int32_t ownerKind = 0;
    int32_t ownerId = 0;
    int32_t anchorValue = 0;
    EncounterTreePasses* passes = nullptr;
    ScriptConditionFactory* conditions = nullptr;
};

struct EncounterConditionPair {
    int32_t kind = 0;
    int32_t value = 0;
    int32_t extraValue = 0;
};

struct EncounterTaskSetup {
    bool valid = false;
    bool optionA = false;
    bool optionB = false;
    // Tasks of categories 42, 20, 42 and 20; a category-20 task goes to its late handle (2 or 5)
    // when byte 28 of its task row is set.
    int32_t taskIds[4] = {};
    int32_t value = 0;
};

class EncounterPhase final : public RefCountedObject {
public:
    static constexpr uint32_t kStateCount = 19;
    static constexpr uint32_t kMaxChildren = 24;
    static constexpr uint32_t kHandleCount = 6;

    // Flag bits.
    enum : uint32_t {
        kStarted = 0, kTreeActive = 1, kTreeShown = 2, kResend = 3, kCounted = 4, kModeA = 5, kModeB = 6, kModeC = 7,
        kHoldSet = 8, kHold = 9, kHasTasks = 10, kFirstHandles = 11, kTaskOptionA = 12, kTaskOptionB = 13,
        kTasksRunning = 14, kGroup15 = 15, kGroup18 = 18, kPairPresent = 19, kWaiting = 20, kUsesNotifier = 21,
        kNotifierTasksA = 22, kNotifierTasksB = 23, kNoticesAllowed = 24, kConditionsA = 25, kHasKind10 = 26,
        kKind10NoB = 27, kConditionsB = 28, kOptionA = 29, kConditionUpdates = 30, kConditionEvents = 31,
        kLowKind21 = 32, kHandles = 33, kCounting = 34, kPassA = 35, kPassBCopy = 36, kActivated = 37,
        kPassB38 = 38, kPassB39 = 39, kRespawn = 40, kGroupMet = 41, kRefreshAllowed = 42, kFrameUpdates = 43,
        kDone6 = 44, kDone11 = 45, kDone12 = 46, kDone13 = 47, kDone14 = 48, kIdle = 49, kDone15 = 50,
        kUpTo = 51, kIsLast = 52, kBusy = 53, kFallback = 54, kWaitingMark = 55, kPairAtStart = 56
    };

    struct Command {
        int32_t target = 0;
        bool upTo = false;
        bool isLast = false;
        bool fallback = false;
        bool resend = false;
    };

    EncounterPhase(EncounterOwner* owner, uint32_t index, bool counted);
    ~EncounterPhase() override;

    bool Flag(uint32_t bit) const { return (flags >> bit & 1u) != 0; }
    void SetFlag(uint32_t bit, bool on) { flags = on ? flags | (1ull << bit) : flags & ~(1ull << bit); }
    int32_t GetState() const { return m_machine.GetState(); }

    // Sets flag 0 and enters state 0.
    void StartMachine();
    void ChangeState(int32_t state) { m_machine.ChangeState(state); }
    void Send(int32_t event, void* argument) { m_machine.Call(event, argument); }
    void ApplyCommand(const Command& command);

    void SetCounting(bool on);
    bool Recount();
    void SetPresence(bool shown, bool active);
    void SetShown(bool on);
    void SetActive(bool on);
    void SyncChildren();
    void SetPassA(bool on);
    void SetPassB(bool a, bool b);
    void SetRefresh(bool respawn, bool allowed);
    void Refresh();
    void SetTreeMode(bool a, bool b, bool c);
    bool IsTreeReady();
    void SetTasks(bool on);
    void SetNotifierTasks(bool on);
    void SetPhaseBit(bool on);
    void SetConditions(bool a, bool b);
    void SetHandles(bool on);
    void SetupTasks(const EncounterTaskSetup& setup);
    void StartTaskGroup(uint32_t group);
    bool IsTaskGroupDone(uint32_t group) const;
    bool IsTaskPairPending() const;
    void SetNoticeVariant(bool on, bool valueSet);
    void ShowNotice(int32_t value);
    void ApplyRange(bool taskStop, bool treeReset, bool activation, bool passAOption, bool modeA, bool modeB,
                    bool closeNotice);
    bool GroupResult();
    void VisitRoot(int32_t value) { Passes()->Root(root, value); }
    bool AnyConditionDone(int32_t kind) const;
    bool AnyConditionBusy() const;
    void UpdateConditions(DeltaTimer& timer);
    void PassEventToConditions(const GameEvent& event);

    EncounterOwner* owner = nullptr;
    uint32_t phaseIndex = 0;
    int32_t kind = 1;
    EncounterConditionPair pairs[3];
    bool optionA = false;
    bool optionB = false;
    ScriptCondition* conditions[3] = {};
    bool usesNotices = false;
    int32_t refreshCursor = -1;
    uint8_t level = 0;
    ScriptNode root;
    uint32_t childCount = 0;
    ScriptNode* children[kMaxChildren] = {};
    uint64_t total = 0;
    uint64_t alive = 0;
    uint32_t kinds = 0;
    EncounterPhase* previous = nullptr;
    std::vector<uint64_t> handleLists[2];
    ScriptTaskHandle handles[kHandleCount];
    float waitTimer = 0.0f;
    uint64_t flags = 0;
    int32_t taskValue = 0;
    int32_t targetState = 0;
    uint32_t childBits = 0;
    // The last states entered, newest last (what a report of the phase shows).
    static constexpr uint32_t kHistoryLength = 8;
    int8_t history[kHistoryLength] = {};
    uint32_t historyCount = 0;

private:
    static StateHandler Lookup(int32_t state);
    int64_t OnState(int32_t event, void* argument);
    void Enter(int32_t state);
    void Update(int32_t state, int32_t event, void* argument);
    void Advance();
    void ResetRefresh();
    void ReapplyConditions() { SetConditions(Flag(kIsLast), Flag(kIsLast)); }
    void ClearBuilderDirty();
    bool FindChildValue(int32_t value);
    bool TreeQueryA();
    void SignalGroup();
    EncounterTreePasses* Passes() const;

    StateMachine m_machine;
};
