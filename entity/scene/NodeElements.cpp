#include "entity/scene/NodeElements.h"

#include <algorithm>

#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/scene/ControlledCharacter.h"
#include "entity/scene/NodeScriptMessage.h"
#include "entity/util/AngleMath.h"
#include "entity/util/XorShift128.h"
#include "platform/core/DeltaTimer.h"

namespace {

constexpr uint32_t kSpawnNow = 129;
constexpr uint32_t kPlaced = 210;
constexpr uint32_t kPlacedFollowUp = 4001;
constexpr uint32_t kResetTarget = 648;
constexpr uint32_t kEndTarget = 2080;
constexpr uint32_t kSwitchOff = 4096;
constexpr uint32_t kSwitchOn = 4160;
constexpr uint32_t kPlacement = 4002;
constexpr uint32_t kReferenceWithByte = 18;

float FrameSeconds(void* argument)
{
    return argument != nullptr ? float(static_cast<DeltaTimer*>(argument)->DeltaSeconds()) : 0.0f;
}

void SendPlacement(const NodeEntry& entry, const WorldPosition& position, float facing)
{
    NodeScriptMessage placement(kPlacement, entry.reference);
    placement.AddFloat(position.local.x).AddFloat(position.local.y).AddFloat(position.local.z);
    placement.AddFloat(0.0f).AddFloat(facing).AddFloat(0.0f);
    placement.Send(0);
}

// A respawned target faces the player's controlled character when there is one.
void FaceTowardPlayer(const WorldPosition& position, float* facing)
{
    EntityHandleRef player = AcquireControlledCharacter();
    const Entity* character = player.Get() != nullptr ? player.Get()->GetEntity() : nullptr;
    if (character == nullptr) {
        return;
    }
    WorldPosition at;
    character->GetWorldPosition(&at);
    const Vector3 from = position.GetAbsolutePosition();
    const Vector3 to = at.GetAbsolutePosition();
    const Vector3 direction{to.x - from.x, 0.0f, to.z - from.z};
    if (direction.x != 0.0f || direction.z != 0.0f) {
        *facing = YawOfDirection(direction);
    }
}

}  // namespace

// ---- condition elements ----

void TargetGroupCondition::AddChild(std::unique_ptr<ConditionElement> child)
{
    if (child != nullptr && m_children.size() < kMaxChildren) {
        m_children.push_back(std::move(child));
    }
}

void TargetGroupCondition::SetMode(int32_t mode)
{
    static constexpr int32_t kChildModes[5] = {0, 4, 6, 6, 5};
    if (mode < 0 || mode > 4) {
        return;
    }
    m_mode = mode;
    m_childMode = kChildModes[mode];
    if (mode == 0 || mode == 2 || mode == 4) {
        m_exclusions = 0;
    }
    for (auto& child : m_children) {
        child->SetMode(m_childMode);
    }
}

bool TargetGroupCondition::Match(int32_t value)
{
    if (m_childMode != 6) {
        return false;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if ((m_exclusions >> i & 1u) == 0 && m_children[i]->GetId() == value) {
            m_exclusions |= 1ull << i;
            return true;
        }
    }
    return false;
}

bool TargetGroupCondition::IsSatisfied() const
{
    if (m_mode == 0) {
        return true;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_childMode == 6 && (m_exclusions >> i & 1u) != 0) {
            continue;
        }
        if (!m_children[i]->IsSatisfied()) {
            return false;
        }
    }
    return true;
}

// ---- action elements ----

void ActionElement::SendToEntries(uint32_t type) const
{
    for (const NodeEntry& entry : entries) {
        NodeScriptMessage(type, entry.reference).Send(0);
    }
}

// Wave: 0 idle, 1 armed, 2 wave, 3 spawning, 4 ending.

SimpleStateMachine::Handler WaveElement::Lookup(int32_t state)
{
    static constexpr SimpleStateMachine::Handler kStates[5] = {&Idle, &Armed, &Wave, &Spawning, &Ending};
    return state >= 0 && state < 5 ? kStates[state] : nullptr;
}

void WaveElement::Init(const NodeActionRow& row)
{
    m_row = row;
    const int32_t subState = DriverInit();
    SetFlag(7, row.field48 == 3);
    SetFlag(8, row.placeFirst);
    SetFlag(9, subState == 2 || subState == 3 || subState == 5);
    std::vector<uint32_t> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keys[i] = uint32_t(i);
    }
    SpawnSchedule schedule;
    schedule.Build(keys.data(), uint32_t(keys.size()), row.scheduleMode, row.scheduleStart, row.scheduleEnd);
    scheduled.clear();
    float delay = 0.0f;
    SpawnSchedule::Entry entry;
    while (schedule.Next(&delay, &entry)) {
        scheduled.push_back({uint32_t(entry.input), delay, false, 0});
    }
    machine.Start(this, &Lookup);
}

void WaveElement::Command(int32_t command)
{
    switch (command) {
    case 0:
        if (Flag(14)) machine.ChangeState(0);
        break;
    case 1:
    case 3:
        if (Flag(7) == (command == 1) && Flag(17)) {
            SetFlag(11, false);
            machine.ChangeState(3);
        }
        break;
    case 2:
        if (Flag(7) && Flag(18)) machine.ChangeState(4);
        break;
    case 4:
        SetFlag(10, true);
        SetFlag(11, true);
        SetFlag(13, true);
        machine.ChangeState(3);
        break;
    case 5:
        for (Target& target : scheduled) {
            if (target.entry < entries.size()) {
                NodeScriptMessage(kResetTarget, entries[target.entry].reference).Send(0);
            }
            target.finished = true;
        }
        SetFlag(0, true);
        if (Flag(14)) machine.ChangeState(0);
        break;
    case 6:
        if (Flag(15)) machine.ChangeState(1);
        break;
    case 7:
        if (Flag(16)) machine.ChangeState(2);
        break;
    case 8:
    case 9:
        SendToEntries(command == 8 ? kSwitchOn : kSwitchOff);
        break;
    case 10:
    case 11:
        RecomputeFinished(command == 10);
        break;
    case 12:
        for (Target& target : scheduled) {
            target.finished = false;
            target.spawnedId = 0;
        }
        flags &= ~7u;
        RecomputeFinished(false);
        break;
    default:
        break;
    }
}

void WaveElement::RecomputeFinished(bool unsetFinished)
{
    bool all = true;
    bool any = false;
    for (Target& target : scheduled) {
        if (target.spawnedId == 0 && unsetFinished) {
            target.finished = true;
        }
        all = all && target.finished;
        any = any || target.finished;
    }
    SetFlag(0, any || scheduled.empty());
    SetFlag(1, all);
    SetFlag(2, all);
}

void WaveElement::Update(DeltaTimer& timer) { machine.Send(StateMachine::kEventUpdate, &timer); }

void WaveElement::CountDown(float seconds)
{
    bool all = true;
    for (Target& target : scheduled) {
        if (target.spawnedId == 0 && !target.finished) {
            target.delay = std::max(0.0f, target.delay - seconds);
        }
        all = all && target.finished;
    }
    SetFlag(1, all);
}

bool WaveElement::AllReady() const
{
    if (!Flag(0) || !Flag(1)) {
        return false;
    }
    return driver == nullptr || driver->IsReady();
}

void WaveElement::SpawnPass()
{
    for (Target& target : scheduled) {
        if (target.spawnedId != 0 || target.finished || target.delay > 0.0f || target.entry >= entries.size()) {
            continue;
        }
        const NodeEntry& entry = entries[target.entry];
        NodeScriptMessage(kSpawnNow, entry.reference).Add(entry.argument).Send(0);
        target.spawnedId = 1;
    }
}

void WaveElement::Idle(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<WaveElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.flags &= ~((1u << 4) | (1u << 5) | (1u << 14));
        self.flags |= (1u << 6) | (0x1Fu << 15);
        if (!self.Flag(3)) {
            if (self.DriverInit() == 2) {
                const bool ready = self.driver == nullptr || self.driver->IsReady();
                self.SetFlag(ready ? 6 : 5, true);
            }
        }
        if (!self.Flag(5)) {
            self.DriverStart(0);
        }
    } else if (event == StateMachine::kEventUpdate && self.Flag(5) && self.DriverCheck()) {
        self.SetFlag(5, false);
        self.SetFlag(6, true);
        self.DriverStart(0);
    }
}

void WaveElement::Armed(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<WaveElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.flags &= ~((1u << 6) | (1u << 15));
        self.flags |= (1u << 14) | (0x7u << 16);
        if (self.Flag(0) && self.Flag(1) && self.Flag(2)) {
            self.flags |= (1u << 4) | (1u << 6);
        } else {
            self.DriverStart(0);
        }
    } else if (event == StateMachine::kEventUpdate) {
        if (!self.Flag(4)) {
            self.SetFlag(4, self.DriverCheck());
        }
        self.SetFlag(6, self.Flag(4));
    }
}

void WaveElement::Wave(void* owner, int32_t event, void* argument)
{
    auto& self = *static_cast<WaveElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.flags &= ~((1u << 6) | (1u << 15) | (1u << 16));
        self.flags |= (1u << 4) | (1u << 11) | (1u << 14) | (1u << 17) | (1u << 18);
        self.step = 0;
        if (self.Flag(0) && self.Flag(1) && self.Flag(2)) {
            self.step = -1;
            self.machine.ChangeState(0);
            return;
        }
        if (self.listener != nullptr) self.listener->OnElementStarted(false);
        self.AssignTargets(true);
        self.DriverStart(2);
        self.SpawnPass();
    } else if (event == StateMachine::kEventUpdate) {
        self.CountDown(FrameSeconds(argument));
        switch (self.step) {
        case 0:
            if (self.DriverCheck()) {
                self.AssignTargets(false);
                self.step = 1;
            }
            break;
        case 1:
            for (const NodeEntry& entry : self.entries) {
                NodeScriptMessage(kReferenceWithByte, entry.reference).Add(70).Send(0);
            }
            self.step = 2;
            break;
        case 2:
            if (self.AllReady()) self.step = 3;
            break;
        case 3:
            if (self.DriverState() != 2) {
                self.machine.ChangeState(0);
                return;
            }
            self.DriverStart(4);
            self.step = 4;
            break;
        default:
            if (self.DriverCheck()) {
                self.machine.ChangeState(0);
                return;
            }
            break;
        }
        self.SpawnPass();
    } else if (event == StateMachine::kEventLeave) {
        if (self.step != -1 && self.listener != nullptr) self.listener->OnElementStopped();
        self.step = 0;
        self.AssignTargets(false);
        if (self.DriverState() == 2) self.DriverStart(4);
    }
}

void WaveElement::Spawning(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<WaveElement*>(owner);
    if (event != StateMachine::kEventEnter) {
        return;
    }
    self.SetFlag(17, false);
    self.flags |= (1u << 6) | (1u << 12) | (0x7u << 14) | (1u << 18);
    if (self.Flag(10)) {
        for (Target& target : self.scheduled) target.delay = 0.0f;
    }
    self.SpawnPass();
    if (self.Flag(13)) {
        for (Target& target : self.scheduled) target.finished = true;
    }
    self.SetFlag(11, true);
    self.SetFlag(12, false);
}

void WaveElement::Ending(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<WaveElement*>(owner);
    if (event != StateMachine::kEventEnter) {
        return;
    }
    self.SetFlag(18, false);
    self.flags |= (1u << 6) | (0xFu << 14);
    self.SendToEntries(kEndTarget);
}

// Respawn: 0, 1, 2 spawn once, 3 keep alive, 4, 5 ending.

SimpleStateMachine::Handler RespawnElement::Lookup(int32_t state)
{
    static constexpr SimpleStateMachine::Handler kStates[6] = {&State0, &State1, &SpawnOnce, &KeepAlive, &State4, &State5};
    return state >= 0 && state < 6 ? kStates[state] : nullptr;
}

void RespawnElement::Init(const NodeActionRow& row)
{
    m_row = row;
    SetFlag(2, row.rowKind == 3);
    SetFlag(3, row.options[0]);
    SetFlag(4, row.options[1]);
    SetFlag(5, row.options[2]);
    targets.clear();
    std::vector<uint32_t> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keys[i] = uint32_t(i);
    }
    SpawnSchedule schedule;
    schedule.Build(keys.data(), uint32_t(keys.size()), row.scheduleMode, row.scheduleStart, row.scheduleEnd);
    float delay = 0.0f;
    SpawnSchedule::Entry entry;
    while (schedule.Next(&delay, &entry)) {
        targets.push_back({uint32_t(entry.input), 0, 0.0f, delay, 0});
    }
    spawnPoints.Clear();
    spawnPoints.Resize(providerCount);
    machine.Start(this, &Lookup);
}

void RespawnElement::SetTargetState(Target& target, int32_t state)
{
    switch (state) {
    case 0:
        target.state = 0;
        target.flags = 0;
        break;
    case 1:
        target.timer = target.baseDelay;
        target.state = 1;
        target.flags = (target.flags & ~0xFu) | 3u;
        break;
    case 2: {
        const float r = RandomUnit(*GetSharedRandomState());
        target.state = 2;
        target.timer = m_row.minDelay + (m_row.maxDelay - m_row.minDelay) * r;
        target.flags = (target.flags & ~0xFu) | 13u;
        break;
    }
    default:
        target.state = 3;
        target.timer = 0.0f;
        target.flags = (target.flags & ~0x3Fu) | 48u;
        break;
    }
}

void RespawnElement::Command(int32_t command)
{
    switch (command) {
    case 0:
        if (Flag(9)) machine.ChangeState(0);
        break;
    case 1:
        if (Flag(2) && Flag(13)) {
            SetFlag(7, false);
            machine.ChangeState(4);
        }
        break;
    case 2:
        if (Flag(2) && Flag(14)) machine.ChangeState(5);
        break;
    case 3:
        if (!Flag(2) && Flag(13)) {
            SetFlag(7, false);
            machine.ChangeState(4);
        }
        break;
    case 4:
        flags |= (1u << 6) | (1u << 7) | (1u << 8);
        machine.ChangeState(4);
        break;
    case 5:
        for (Target& target : targets) {
            SetTargetState(target, 0);
            if (target.entry < entries.size()) {
                NodeScriptMessage(kResetTarget, entries[target.entry].reference).Send(0);
            }
        }
        if (Flag(9)) machine.ChangeState(0);
        break;
    case 6:
        if (Flag(10)) machine.ChangeState(1);
        break;
    case 7:
        if (Flag(3) ? Flag(12) : Flag(11)) machine.ChangeState(Flag(3) ? 3 : 2);
        break;
    case 8:
    case 9:
        SendToEntries(command == 8 ? kSwitchOn : kSwitchOff);
        break;
    case 12:
        for (Target& target : targets) {
            target.timer = target.baseDelay;
            target.state = 1;
            target.flags = (target.flags & ~0xFu) | 3u;
        }
        [[fallthrough]];
    case 10:
    case 11:
        for (Target& target : targets) {
            const bool finished = command == 10 ||
                                  (target.entry < entries.size() && !(entityExists != nullptr && entityExists(entries[target.entry])));
            target.flags = finished ? target.flags | 0x20u : target.flags & ~0x20u;
        }
        break;
    default:
        break;
    }
}

void RespawnElement::Update(DeltaTimer& timer) { machine.Send(StateMachine::kEventUpdate, &timer); }

bool RespawnElement::IsFinished() const { return !AnyUnfinished(); }

bool RespawnElement::AnyUnfinished() const
{
    for (const Target& target : targets) {
        if ((target.flags & 0x20u) == 0) {
            return true;
        }
    }
    return false;
}

void RespawnElement::SetRunning(bool on)
{
    SetFlag(0, on);
    if (listener == nullptr) {
        return;
    }
    if (on) {
        bool allFinished = true;
        for (const Target& target : targets) {
            allFinished = allFinished && (target.flags & 0x20u) != 0;
        }
        listener->OnElementStarted(allFinished);
    } else {
        listener->OnElementStopped();
    }
}

void RespawnElement::Age(float seconds)
{
    for (SpawnPoint& point : spawnPoints) {
        point.sinceUse = std::min(kNeverUsed, point.sinceUse + seconds);
    }
    for (Target& target : targets) {
        if (target.timer > 0.0f) {
            target.timer = std::max(0.0f, target.timer - seconds);
        }
    }
}

void RespawnElement::SpawnPass()
{
    for (Target& target : targets) {
        if ((target.flags & 6u) == 0 || target.timer > 0.0f || target.entry >= entries.size()) {
            continue;
        }
        const NodeEntry& entry = entries[target.entry];
        const bool respawn = (target.flags & 4u) != 0 && target.state == 2;
        if (respawn) {
            if (Flag(3) && (target.flags & 0x40u) == 0) {
                NodeScriptMessage(kResetTarget, entry.reference).Send(0);
                target.flags |= 0x40u;
            }
            if (entityExists != nullptr && entityExists(entry)) {
                continue;
            }
        }
        SetTargetState(target, 3);
        if (!respawn && !Flag(4)) {
            const int32_t spawnFlags = entry.respawnMarker != 0 && Flag(7) ? 0x820 : 0x800;
            NodeScriptMessage(kSpawnNow, entry.reference).Add(spawnFlags).Send(0);
            continue;
        }
        uint32_t best = 0;
        for (uint32_t i = 1; i < spawnPoints.Size(); ++i) {
            if (spawnPoints[i].sinceUse > spawnPoints[best].sinceUse) {
                best = i;
            }
        }
        if (best < spawnPoints.Size()) {
            spawnPoints[best].sinceUse = 0.0f;
        }
        WorldPosition position;
        float facing = 0.0f;
        if (providers != nullptr && best < providerCount && providers[best] != nullptr) {
            position = providers[best]->GetPosition();
            facing = providers[best]->GetFacing();
        }
        FaceTowardPlayer(position, &facing);
        SendPlacement(entry, position, facing);
        NodeScriptMessage(kPlacedFollowUp, entry.reference).Send(0);
        NodeScriptMessage(kPlaced, entry.reference).Send(0);
    }
}

void RespawnElement::State0(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.SetFlag(9, false);
        self.flags |= (1u << 1) | (0x1Fu << 10);
    }
}

void RespawnElement::State1(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.SetFlag(10, false);
        self.flags |= (1u << 1) | (1u << 9) | (0xFu << 11);
    }
}

void RespawnElement::SpawnOnce(void* owner, int32_t event, void* argument)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.flags &= ~((1u << 1) | (1u << 10) | (1u << 11));
        self.flags |= (1u << 7) | (1u << 9) | (0x7u << 12);
        bool pending = false;
        for (const Target& target : self.targets) {
            pending = pending || !((target.flags & 0x10u) != 0 && (target.flags & 0x20u) != 0);
        }
        if (!pending) {
            self.machine.ChangeState(0);
            return;
        }
        self.SetRunning(true);
        for (SpawnPoint& point : self.spawnPoints) point.sinceUse = kNeverUsed;
        self.SpawnPass();
    } else if (event == StateMachine::kEventUpdate) {
        self.Age(FrameSeconds(argument));
        if (!self.AnyUnfinished()) {
            self.machine.ChangeState(0);
            return;
        }
        self.SpawnPass();
    } else if (event == StateMachine::kEventLeave) {
        self.SetRunning(false);
    }
}

void RespawnElement::KeepAlive(void* owner, int32_t event, void* argument)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.flags &= ~((1u << 1) | (1u << 12));
        self.flags |= (1u << 7) | (0x7u << 9) | (1u << 13) | (1u << 14);
        self.SetRunning(true);
        for (SpawnPoint& point : self.spawnPoints) point.sinceUse = kNeverUsed;
        self.SpawnPass();
    } else if (event == StateMachine::kEventUpdate) {
        self.Age(FrameSeconds(argument));
        self.SpawnPass();
        for (Target& target : self.targets) {
            if ((target.flags & 0x10u) != 0 && target.state == 3 && target.entry < self.entries.size() &&
                !(self.entityExists != nullptr && self.entityExists(self.entries[target.entry]))) {
                self.SetTargetState(target, 2);
            }
        }
    } else if (event == StateMachine::kEventLeave) {
        self.SetRunning(false);
    }
}

void RespawnElement::State4(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event != StateMachine::kEventEnter) {
        return;
    }
    self.SetFlag(13, false);
    self.flags |= (1u << 1) | (0x7u << 9) | (1u << 12) | (1u << 14);
    if (self.Flag(6)) {
        for (Target& target : self.targets) target.timer = 0.0f;
        self.SetFlag(6, false);
    }
    self.SpawnPass();
    if (self.Flag(8)) {
        for (Target& target : self.targets) {
            if ((target.flags & 0x20u) != 0) target.flags |= 0x40u;
        }
        self.SetFlag(8, false);
    }
    self.SetFlag(7, true);
}

void RespawnElement::State5(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<RespawnElement*>(owner);
    if (event != StateMachine::kEventEnter) {
        return;
    }
    self.SetFlag(14, false);
    self.flags |= (1u << 1) | (0x1Fu << 9);
    self.SendToEntries(kEndTarget);
}
