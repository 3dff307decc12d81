#include "entity/scene/EncounterPhase.h"

#include <algorithm>

#include "entity/scene/EncounterNotifier.h"
#include "entity/scene/NodeBuildQuery.h"
#include "entity/scene/NodeElementSet.h"
#include "data/tables/DataTable.h"
#include "entity/scene/SceneRows.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "entity/scene/ScriptTrigger.h"
#include "platform/core/DeltaTimer.h"
#include "story/ScriptConditionFactory.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr int32_t kEventUpdate = 1;
constexpr int32_t kEventCheck = 3;
constexpr int32_t kEventResend = 4;
constexpr float kTaskWaitSeconds = 3.0f;
constexpr uint32_t kMessageEnd = 2080;
constexpr uint32_t kTaskRowTable = 248;

int32_t ChainRank(int32_t state) { return state >= 10 && state <= 15 ? state - 10 : -1; }

EncounterTreePasses g_noPasses;

}  // namespace

EncounterPhase::EncounterPhase(EncounterOwner* phaseOwner, uint32_t index, bool counted) :
    owner(phaseOwner), phaseIndex(index), m_machine(this, &EncounterPhase::Lookup)
{
    root.indexInParent = index;
    SetFlag(kCounted, counted);
}

EncounterPhase::~EncounterPhase()
{
    for (ScriptCondition*& condition : conditions) {
        if (condition != nullptr) {
            condition->Release();
            condition = nullptr;
        }
    }
}

EncounterTreePasses* EncounterPhase::Passes() const
{
    return owner != nullptr && owner->passes != nullptr ? owner->passes : &g_noPasses;
}

StateHandler EncounterPhase::Lookup(int32_t) { return StateMachine::HandlerOf<EncounterPhase, &EncounterPhase::OnState>(); }

void EncounterPhase::StartMachine()
{
    SetFlag(kStarted, true);
    m_machine.Start(0);
}

int64_t EncounterPhase::OnState(int32_t event, void* argument)
{
    const int32_t state = m_machine.GetState();
    if (event == StateMachine::kEventEnter) {
        Enter(state);
    } else if (event != StateMachine::kEventLeave) {
        Update(state, event, argument);
    }
    return 0;
}

void EncounterPhase::ApplyCommand(const Command& command)
{
    if (!Flag(kStarted)) {
        return;
    }
    SetFlag(kUpTo, command.upTo);
    SetFlag(kIsLast, command.isLast);
    SetFlag(kFallback, command.fallback);
    SetFlag(kResend, command.resend);
    targetState = 0;
    if (command.target >= 10 && command.target <= 15) {
        targetState = command.target;
        Advance();
        return;
    }
    if (command.target == m_machine.GetState() && command.resend) {
        m_machine.Call(kEventResend, nullptr);
        return;
    }
    m_machine.ChangeState(command.target);
}

void EncounterPhase::Advance()
{
    const int32_t current = ChainRank(m_machine.GetState());
    if (current < ChainRank(targetState)) {
        m_machine.ChangeState(10 + current + 1);
    }
}

void EncounterPhase::ResetRefresh()
{
    SetRefresh(false, true);
    level = 0;
    SetFlag(kRefreshAllowed, true);
    refreshCursor = -1;
}

void EncounterPhase::Enter(int32_t state)
{
    if (historyCount == kHistoryLength) {
        std::copy(history + 1, history + kHistoryLength, history);
        --historyCount;
    }
    history[historyCount++] = int8_t(state);
    constexpr uint64_t kCleared = (1ull << kHoldSet) | (1ull << kGroupMet) | (0x1Full << kDone6) | (1ull << kDone15) |
                                  (1ull << kWaitingMark) | (1ull << kPairAtStart);
    flags &= ~kCleared;
    if (state == 6 || state == 15) {
        SetFlag(kHoldSet, true);
    }
    if (state == 1) {
        SetFlag(kIdle, Flag(kFallback));
    } else {
        SetFlag(kIdle, true);
    }
    if (state == 5 || state == 6 || state >= 9) {
        SetFlag(kFrameUpdates, state <= 15);
    }
    switch (state) {
    case 0:
    case 3:
    case 16:
        SetCounting(state != 0);
        SetPresence(false, false);
        SetPassA(false);
        SetPassB(false, false);
        if (state == 16) {
            SetRefresh(false, false);
        } else {
            ResetRefresh();
        }
        SetTreeMode(false, Flag(kModeB), Flag(kModeC));
        SetTasks(false);
        SetNotifierTasks(false);
        SetPhaseBit(false);
        SetConditions(false, false);
        SetHandles(false);
        break;
    case 17:
        SetCounting(false);
        SetPassA(false);
        SetPassB(false, false);
        SetPresence(false, false);
        SetRefresh(false, false);
        SetTreeMode(false, Flag(kModeB), Flag(kModeC));
        SetTasks(false);
        SetNotifierTasks(false);
        SetConditions(false, false);
        SetHandles(false);
        break;
    case 1: {
        const bool on = !Flag(kFallback);
        SetCounting(on);
        SetPresence(false, false);
        SetPassA(on);
        SetPassB(on, false);
        ResetRefresh();
        SetTreeMode(false, Flag(kModeB), Flag(kModeC));
        SetTasks(on);
        SetNotifierTasks(on);
        SetPhaseBit(false);
        SetConditions(false, false);
        SetHandles(false);
        break;
    }
    case 2:
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        SetCounting(true);
        if (state == 8) {
            SetPresence(false, false);
        } else if (state != 7) {
            SetPresence(Flag(kResend), false);
        }
        SetPassA(true);
        SetPassB(state != 8, state == 8);
        SetRefresh(false, state == 6 && !Flag(kHold) ? owner != nullptr && owner->refreshOption : false);
        SetTreeMode(state == 6 && Flag(kHold), Flag(kModeB), Flag(kModeC));
        SetTasks(true);
        SetNotifierTasks(true);
        SetPhaseBit(false);
        SetConditions(false, state >= 5 && state <= 7 && Flag(kKind10NoB));
        SetHandles(false);
        if (state == 7 && !Flag(kTreeActive)) {
            for (uint32_t i = 0; i < childCount; ++i) {
                ScriptNode* child = children[i];
                if (child != nullptr && child->inactive && child->elements != nullptr &&
                    (child->elements->flags & NodeElementSet::kActive) != 0) {
                    child->elements->Command(3);
                }
            }
        }
        break;
    }
    default:
        break;
    }
    if (state >= 9 && state <= 15) {
        SetCounting(true);
        SetPresence(true, state == 10 || state == 11 ? Flag(kTreeActive) : true);
        SetPassA(true);
        SetPassB(false, true);
        if (state != 10 && state != 11) {
            SetRefresh(true, true);
        }
        if (state != 10) {
            SetTreeMode(true, Flag(kModeB), Flag(kModeC));
        }
        SetTasks(true);
        if (state == 14) StartTaskGroup(17);
        if (state == 15) StartTaskGroup(18);
        if (state != 14) SetNotifierTasks(true);
        SetPhaseBit(state >= 11 && state <= 14 && IsTaskPairPending());
        if (state == 9) {
            SetConditions(false, false);
        } else {
            ReapplyConditions();
        }
        SetHandles(true);
        if (state == 9 || state == 15) {
            Passes()->Message(root, kMessageEnd);
        }
    }
    if (state == 18) {
        SetTasks(false);
        SetConditions(false, false);
        SetHandles(false);
    }
    // Completions on entry.
    switch (state) {
    case 10:
        SetFlag(kPairAtStart, Flag(kTaskOptionB) && Flag(kHasTasks) && IsTaskPairPending());
        SetFlag(kWaitingMark, true);
        Advance();
        break;
    case 11:
        if (Flag(kHasTasks) && Flag(kPairPresent) && Flag(kTaskOptionA)) {
            SetFlag(kWaiting, true);
            waitTimer = kTaskWaitSeconds;
        } else {
            SetFlag(kWaiting, false);
            waitTimer = 0.0f;
        }
        SetFlag(kWaitingMark, Flag(kWaiting) && waitTimer > 0.0f);
        Update(11, -1, nullptr);
        break;
    case 12:
        if (!(Flag(kHasTasks) && Flag(kFirstHandles))) {
            StartTaskGroup(15);
            StartTaskGroup(16);
            SetFlag(kDone12, true);
            Advance();
        } else {
            Update(12, -1, nullptr);
        }
        break;
    case 13:
        Update(13, -1, nullptr);
        break;
    case 14:
        Update(14, -1, nullptr);
        break;
    case 15:
        if (Flag(kUsesNotifier) && owner != nullptr && owner->notifier != nullptr) {
            SetFlag(kNotifierTasksB, false);
            owner->notifier->EnterPhase(phaseIndex, Flag(kIsLast), Flag(kNotifierTasksB));
        }
        break;
    default:
        break;
    }
}

// `event` -1: the shared part of an entry that continues as an update.
void EncounterPhase::Update(int32_t state, int32_t event, void* argument)
{
    const float seconds = argument != nullptr ? float(static_cast<DeltaTimer*>(argument)->DeltaSeconds()) : 0.0f;
    switch (state) {
    case 1:
        if (event == kEventCheck) {
            const bool notifierIdle = !(Flag(kUsesNotifier) && owner != nullptr && owner->notifier != nullptr) ||
                                      owner->notifier->ArePhaseTasksIdle(phaseIndex);
            SetFlag(kIdle, IsTaskGroupDone(15) && IsTaskGroupDone(16) && IsTaskGroupDone(17) && IsTaskGroupDone(18) &&
                               notifierIdle);
        }
        break;
    case 5:
    case 6:
        if (event == kEventResend) {
            SetPresence(Flag(kResend), false);
        } else if (event == kEventUpdate) {
            if (state == 6 && !Flag(kDone6)) {
                if (TreeQueryA()) {
                    SetFlag(kDone6, true);
                    break;
                }
            }
            if (level != 0 && !(state == 6 && Flag(kDone6))) {
                Refresh();
            }
        }
        break;
    case 9:
        if (event == kEventUpdate) {
            SyncChildren();
            Refresh();
        }
        break;
    case 10:
        if (event == kEventUpdate) {
            ReapplyConditions();
            Advance();
        }
        break;
    case 11:
        if (event == kEventUpdate) {
            waitTimer = std::max(0.0f, waitTimer - seconds);
            ReapplyConditions();
            if (!Flag(kDone11)) {
                SetFlag(kWaitingMark, Flag(kWaiting) && waitTimer > 0.0f);
            }
        } else if (event != -1) {
            break;
        }
        if (IsTreeReady() && !(Flag(kWaiting) && waitTimer > 0.0f)) {
            SetFlag(kDone11, true);
            Advance();
        }
        break;
    case 12:
        if (event == kEventUpdate) {
            SyncChildren();
            Refresh();
            ReapplyConditions();
            if (Flag(kDone12)) {
                break;
            }
        } else if (event != -1) {
            break;
        }
        if (FindChildValue(taskValue)) {
            StartTaskGroup(15);
            if (IsTaskGroupDone(15)) {
                StartTaskGroup(16);
            }
        }
        if (IsTaskGroupDone(15) && IsTaskGroupDone(16) && !Flag(kGroup15) && !Flag(kGroup15 + 1)) {
            SetFlag(kDone12, true);
            Advance();
        }
        break;
    case 13:
        if (event == kEventUpdate) {
            if (Flag(kDone13)) {
                break;
            }
            SyncChildren();
            ReapplyConditions();
            Refresh();
        } else if (event != -1) {
            break;
        }
        SetFlag(kDone13, !TreeQueryA());
        if (Flag(kDone13)) {
            Advance();
        }
        break;
    case 14:
        if ((event == kEventUpdate && !Flag(kDone14)) || event == -1) {
            SetFlag(kDone14, IsTaskGroupDone(17));
            if (Flag(kDone14)) {
                Advance();
            }
        }
        break;
    case 15:
        if (event == kEventUpdate) {
            SyncChildren();
            Refresh();
            if (owner != nullptr && owner->trigger != nullptr) {
                if (Flag(kGroupMet)) {
                    SignalGroup();
                } else {
                    SetFlag(kGroupMet, !Passes()->AnyAlive(root));
                    if (Flag(kGroupMet)) {
                        SignalGroup();
                    }
                }
            }
            ReapplyConditions();
            SetFlag(kDone15, GroupResult());
        }
        break;
    default:
        break;
    }
}

void EncounterPhase::ClearBuilderDirty()
{
    if (owner != nullptr) {
        owner->builderDirty = 0;
    }
}

void EncounterPhase::SetCounting(bool on)
{
    if (Flag(kCounting) == on) {
        return;
    }
    SetFlag(kCounting, on);
    if (on) {
        Recount();
    }
}

bool EncounterPhase::Recount()
{
    if (!Flag(kCounting)) {
        return false;
    }
    total = 0;
    alive = 0;
    kinds = 0;
    Passes()->Count(root, &total, &alive, &kinds);
    return true;
}

void EncounterPhase::SetPresence(bool shown, bool active)
{
    const int32_t target = active ? 2 : (shown ? 1 : 0);
    const int32_t current = Flag(kTreeActive) ? 2 : (Flag(kTreeShown) ? 1 : 0);
    if (target == current) {
        return;
    }
    if (target > current) {
        if (current == 0) {
            Passes()->Show(root, Flag(kUpTo));
        }
        if (target == 2) {
            SetFlag(kTreeShown, true);
            SetActive(true);
        } else {
            SetShown(true);
        }
        return;
    }
    SetActive(false);
    SetShown(target != 0);
}

void EncounterPhase::SetShown(bool on)
{
    if (Flag(kTreeShown) == on) {
        return;
    }
    SetFlag(kTreeShown, on);
    if (owner != nullptr && owner->builder != nullptr) {
        ClearBuilderDirty();
        Passes()->ShowHide(root, on);
    }
}

void EncounterPhase::SetActive(bool on)
{
    if (Flag(kTreeActive) == on) {
        return;
    }
    SetFlag(kTreeActive, on);
    if (on) {
        SyncChildren();
        return;
    }
    childBits = 0;
    ClearBuilderDirty();
    Passes()->Deactivate(root);
}

void EncounterPhase::SyncChildren()
{
    for (uint32_t i = 0; i < childCount; ++i) {
        const bool bit = children[i] != nullptr && !children[i]->inactive;
        if (((childBits >> i & 1u) != 0) != bit) {
            childBits = bit ? childBits | (1u << i) : childBits & ~(1u << i);
            ClearBuilderDirty();
        }
    }
}

void EncounterPhase::SetPassA(bool on)
{
    if (Flag(kPassA) == on) {
        return;
    }
    SetFlag(kPassA, on);
    if (on) {
        Passes()->PassA(root, owner != nullptr ? owner->anchorValue : 0);
    }
}

void EncounterPhase::SetPassB(bool a, bool b)
{
    if (Flag(kPassB38) == a && Flag(kPassB39) == b) {
        return;
    }
    SetFlag(kPassB38, a);
    SetFlag(kPassB39, b);
    SetFlag(kPassBCopy, Flag(kActivated));
    Passes()->PassB(root, b, a, Flag(kActivated));
    if (b) {
        SetFlag(kActivated, true);
    }
}

void EncounterPhase::SetRefresh(bool respawn, bool allowed)
{
    SetFlag(kRespawn, respawn);
    SetFlag(kRefreshAllowed, allowed);
    Refresh();
}

void EncounterPhase::Refresh()
{
    const int32_t mode = owner != nullptr ? owner->groupMode : 0;
    int32_t highest = 0;
    for (uint32_t i = 0; i < childCount; ++i) {
        ScriptNode* child = children[i];
        if (child == nullptr) {
            continue;
        }
        int32_t desired;
        if (mode <= 1 || !Flag(kRespawn)) {
            desired = mode != 0 ? 1 : 0;
        } else if ((mode == 4 || mode == 5) && Flag(kGroupMet)) {
            desired = 4;
        } else if ((child->option && (mode == 3 || mode == 5)) || mode == 4 || mode == 5) {
            desired = 3;
        } else {
            desired = 2;
        }
        if (child->childState != desired) {
            child->childState = Passes()->MoveChild(*child, child->childState, desired);
        }
        const bool defaultVisible = Flag(kRefreshAllowed) && !child->hidden;
        const bool visible = child->childState == 1 || child->childState == 4 ? true : defaultVisible;
        if (visible != child->visible) {
            child->visible = visible;
            Passes()->ChildVisible(*child, visible);
        }
        highest = std::max(highest, child->childState);
    }
    level = uint8_t(highest);
}

void EncounterPhase::SetTreeMode(bool a, bool b, bool c)
{
    if (!Flag(kCounted)) {
        return;
    }
    if (Flag(kModeA) == a && Flag(kModeB) == b && Flag(kModeC) == c) {
        return;
    }
    SetFlag(kModeA, a);
    SetFlag(kModeB, b);
    SetFlag(kModeC, c);
    Passes()->Mode(root, !a ? 0 : (b ? 1 : (c ? 2 : 3)));
}

bool EncounterPhase::IsTreeReady() { return !Flag(kCounted) || Passes()->Ready(root); }

void EncounterPhase::SetTasks(bool on)
{
    if (!Flag(kHasTasks) || Flag(kTasksRunning) == on) {
        return;
    }
    for (uint32_t bit = kTasksRunning; bit <= kGroup18; ++bit) {
        SetFlag(bit, on);
    }
    if (!on) {
        waitTimer = 0.0f;
    }
    for (ScriptTaskHandle& handle : handles) {
        if (!handle.GetKey().IsSet()) {
            continue;
        }
        if (on) {
            handle.Start(true);
        } else {
            handle.Stop();
        }
    }
}

void EncounterPhase::SetNotifierTasks(bool on)
{
    if (!Flag(kUsesNotifier) || (Flag(kNotifierTasksA) == on && Flag(kNotifierTasksB) == on)) {
        return;
    }
    SetFlag(kNotifierTasksA, on);
    SetFlag(kNotifierTasksB, on);
    if (owner != nullptr && owner->notifier != nullptr) {
        owner->notifier->SetPhaseTasks(phaseIndex, on);
    }
}

void EncounterPhase::SetPhaseBit(bool on)
{
    if (owner != nullptr && owner->notifier != nullptr) {
        owner->notifier->music.SetPhaseBit(on, phaseIndex + 1);
    }
}

void EncounterPhase::SetConditions(bool a, bool b)
{
    SetFlag(kConditionsA, a);
    SetFlag(kConditionsB, b);
    const bool receive = a || (b && Flag(kHasKind10));
    SetFlag(kConditionUpdates, receive);
    SetFlag(kConditionEvents, receive);
    if (kind == 1) {
        SetFlag(kBusy, false);
        return;
    }
    if (kind != 2) {
        return;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const EncounterConditionPair& pair = pairs[i];
        if (pair.kind == 0) {
            continue;
        }
        const bool wanted = pair.kind == 10 ? b : a;
        if (wanted && conditions[i] == nullptr && owner != nullptr && owner->conditions != nullptr) {
            int32_t made = 0;
            switch (pair.kind) {
            case 0:
            case 101: made = 101; break;
            case 10:
            case 21:
            case 104:
            case 107: made = pair.kind; break;
            default: break;
            }
            ScriptConditionDesc desc{made, owner->ownerKind, owner->ownerId, pair.value, pair.extraValue};
            conditions[i] = owner->conditions->Create(desc);
            if (conditions[i] != nullptr) {
                conditions[i]->kind = made;
            }
        } else if (!wanted && conditions[i] != nullptr) {
            conditions[i]->End(pair.extraValue, pair.value);
            conditions[i]->Release();
            conditions[i] = nullptr;
        }
    }
}

void EncounterPhase::SetHandles(bool on)
{
    if (Flag(kHandles) == on) {
        return;
    }
    SetFlag(kHandles, on);
    if (g_placedObjectRegistry == nullptr) {
        return;
    }
    if (on) {
        WalkSubtree(root, [&](ScriptNode& node) {
            for (const NodePlacedObject& object : node.placedObjects) {
                const uint64_t handle = g_placedObjectRegistry->AcquireHandle(object.layoutId);
                if (handle != 0) {
                    handleLists[0].push_back(handle);
                }
            }
            return true;
        });
        return;
    }
    for (auto& list : handleLists) {
        for (uint64_t handle : list) {
            g_placedObjectRegistry->ReleaseHandle(handle);
            g_placedObjectRegistry->RemoveLoadRequest(uint32_t(handle));
        }
        list.clear();
    }
}

void EncounterPhase::SetupTasks(const EncounterTaskSetup& setup)
{
    if (!setup.valid) {
        return;
    }
    SetFlag(kTaskOptionA, setup.optionA);
    SetFlag(kTaskOptionB, setup.optionB);
    const int32_t ownerKind = owner != nullptr ? owner->ownerKind : 0;
    const int32_t ownerId = owner != nullptr ? owner->ownerId : 0;
    auto assign = [&](uint32_t handle, int32_t id) {
        if (id == 0) {
            return;
        }
        ScriptTaskKey key;
        key.words[0] = uint32_t(id);
        key.words[1] = uint32_t(ownerKind);
        key.words[2] = uint32_t(ownerId);
        handles[handle].SetTask(key, 0);
    };
    assign(0, setup.taskIds[0]);
    // Byte 28 of a category-20 task's row sends it to the group that starts later.
    auto late = [](int32_t id) {
        DataTable* table = id != 0 ? FindSceneTable(kTaskRowTable) : nullptr;
        return table != nullptr && SceneRowByte(table->FindRow(uint32_t(id)), 28) != 0;
    };
    assign(late(setup.taskIds[1]) ? 2 : 1, setup.taskIds[1]);
    assign(3, setup.taskIds[2]);
    assign(late(setup.taskIds[3]) ? 5 : 4, setup.taskIds[3]);
    auto has = [&](uint32_t i) { return handles[i].GetKey().IsSet(); };
    SetFlag(kHasTasks, has(0) || has(1) || has(2) || has(3) || has(4) || has(5));
    SetFlag(kPairPresent, has(0) || has(3));
    SetFlag(kFirstHandles, has(0) || has(1) || has(2));
    if (Flag(kFirstHandles)) {
        taskValue = setup.value;
    }
}

namespace {

// The handles of a task group: 15 {0, 1}, 16 {2}, 17 {3, 4}, 18 {5}.
uint32_t GroupHandles(uint32_t group, uint32_t out[2])
{
    switch (group) {
    case 15: out[0] = 0, out[1] = 1; return 2;
    case 16: out[0] = 2; return 1;
    case 17: out[0] = 3, out[1] = 4; return 2;
    case 18: out[0] = 5; return 1;
    default: return 0;
    }
}

}  // namespace

void EncounterPhase::StartTaskGroup(uint32_t group)
{
    if (!Flag(kHasTasks) || group < 15 || group > 18 || !Flag(group)) {
        return;
    }
    SetFlag(group, false);
    uint32_t indices[2] = {};
    const uint32_t count = GroupHandles(group, indices);
    for (uint32_t i = 0; i < count; ++i) {
        if (handles[indices[i]].GetKey().IsSet()) {
            handles[indices[i]].Start(true);
        }
    }
}

bool EncounterPhase::IsTaskGroupDone(uint32_t group) const
{
    if (!Flag(kHasTasks)) {
        return true;
    }
    uint32_t indices[2] = {};
    const uint32_t count = GroupHandles(group, indices);
    for (uint32_t i = 0; i < count; ++i) {
        const ScriptTaskHandle& handle = handles[indices[i]];
        if (handle.GetKey().IsSet() && !handle.IsFinished()) {
            return false;
        }
    }
    return true;
}

bool EncounterPhase::IsTaskPairPending() const
{
    if (!Flag(kHasTasks)) {
        return false;
    }
    for (uint32_t i : {0u, 3u}) {
        if (handles[i].GetKey().IsSet() && !handles[i].IsFinished()) {
            return true;
        }
    }
    return false;
}

bool EncounterPhase::AnyConditionDone(int32_t conditionKind) const
{
    for (const ScriptCondition* condition : conditions) {
        if (condition != nullptr && condition->kind == conditionKind && condition->IsDone()) {
            return true;
        }
    }
    return false;
}

bool EncounterPhase::AnyConditionBusy() const
{
    for (const ScriptCondition* condition : conditions) {
        if (condition != nullptr && condition->IsBusy()) {
            return true;
        }
    }
    return false;
}

void EncounterPhase::UpdateConditions(DeltaTimer& timer)
{
    for (ScriptCondition* condition : conditions) {
        if (condition != nullptr) {
            condition->Update(timer);
        }
    }
}

void EncounterPhase::PassEventToConditions(const GameEvent& event)
{
    for (ScriptCondition* condition : conditions) {
        if (condition != nullptr) {
            condition->OnEvent(event);
        }
    }
}

void EncounterPhase::SetNoticeVariant(bool on, bool valueSet)
{
    if (!on || !Flag(kUsesNotifier) || !Flag(kNoticesAllowed) || owner == nullptr || owner->notifier == nullptr) {
        return;
    }
    uint8_t variant = 0;
    if (previous != nullptr && previous->kind == 2) {
        if (previous->AnyConditionDone(101)) {
            variant = 1;
        } else if (previous->AnyConditionDone(10)) {
            variant = valueSet ? 3 : 4;
        }
    }
    if (phaseIndex >= owner->notifier->phases.size()) {
        return;
    }
    EncounterPhaseInfo& info = owner->notifier->phases[phaseIndex];
    if (!info.closed && info.noticeEnabled && !info.noticeShown) {
        info.variant = variant;
    }
}

void EncounterPhase::ShowNotice(int32_t value)
{
    if (Flag(kUsesNotifier) && Flag(kNoticesAllowed) && owner != nullptr && owner->notifier != nullptr) {
        owner->notifier->ShowPhaseNotice(phaseIndex, value);
    }
}

void EncounterPhase::ApplyRange(bool taskStop, bool treeReset, bool activation, bool passAOption, bool modeA, bool modeB,
                                bool closeNotice)
{
    if (taskStop) {
        SetTasks(false);
        SetFlag(kHasTasks, false);
    }
    if (treeReset) {
        Passes()->Reset(root, modeA, modeB);
    }
    if (activation) {
        if (passAOption) {
            SetPassA(true);
        }
        Passes()->Activate(root);
        if (Flag(kUsesNotifier) && owner != nullptr && owner->notifier != nullptr && closeNotice &&
            phaseIndex < owner->notifier->phases.size()) {
            owner->notifier->phases[phaseIndex].closed = true;
        }
        SetFlag(kActivated, true);
    }
}

bool EncounterPhase::FindChildValue(int32_t value)
{
    bool answer = false;
    return value == 0 || !Passes()->FindValue(root, value, &answer) || answer;
}

bool EncounterPhase::TreeQueryA() { return Passes()->QueryA(root); }

void EncounterPhase::SignalGroup()
{
    if (owner == nullptr || !owner->triggerEnabled || !Passes()->AnyAlive(root)) {
        return;
    }
    if ((owner->groupMode == 2 || owner->groupMode == 3) && Passes()->GroupQuery(root) && owner->signalled != 1) {
        owner->signalled = 1;
        if (owner->trigger != nullptr) {
            owner->trigger->UpdateState();
        }
    }
}

bool EncounterPhase::GroupResult()
{
    if (Flag(kOptionA) && Flag(kIsLast)) {
        return false;
    }
    if (!Passes()->AnyAlive(root)) {
        return true;
    }
    const int32_t mode = owner != nullptr ? owner->groupMode : 0;
    if (mode != 4 && mode != 5) {
        return false;
    }
    return Passes()->GroupQuery(root);
}
