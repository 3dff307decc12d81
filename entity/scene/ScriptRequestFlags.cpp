#include "entity/scene/ScriptRequestFlags.h"

#include <new>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/core/EntityHandle.h"
#include "entity/scene/ControlledCharacter.h"
#include "entity/scene/EventHold.h"
#include "entity/scene/SceneOptionList.h"
#include "entity/scene/StreamingFocus.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Result.h"
#include "platform/memory/AllocatorRef.h"
#include "save/GameData.h"
#include "sound/SoundDirector.h"
#include "story/BattleResultManager.h"
#include "story/SceneScript.h"
#include "ui/UiFlowManager.h"

namespace {

constexpr uint32_t kFeatureRestrictionOfFlag8 = 19;
constexpr uint32_t kUiFlowBitOfFlag9 = 0x10;

// The shared flags whose effect is their flag byte (8 and 9 with more).
bool HasFlagByte(uint32_t flag)
{
    constexpr uint32_t kFlagByteFlags = (1u << 6) | (1u << 8) | (1u << 9) | (1u << 17) | (1u << 23) | (1u << 25) |
                                        (1u << 26) | (1u << 27);
    return (kFlagByteFlags & (1u << flag)) != 0;
}

bool HasBit(const RequestHolder& holder, uint32_t flag)
{
    return (holder.bits[flag / 32] & (1u << (flag % 32))) != 0;
}

void SetBit(RequestHolder& holder, uint32_t flag, bool on)
{
    const uint32_t mask = 1u << (flag % 32);
    holder.bits[flag / 32] = on ? (holder.bits[flag / 32] | mask) : (holder.bits[flag / 32] & ~mask);
}

// Rank of a transition source: a lower rank may take the place of a higher one.
int32_t TransitionRank(const ScriptPair& pair)
{
    if (!pair.IsSet()) {
        return 100;
    }
    return pair.kind == 5 ? 2 : (pair.kind == 7 ? 1 : 0);
}

// The lock-on state of the controlled character, or null.
template <class Fn>
void WithPlayerLockOn(Fn&& fn)
{
    EntityHandleRef handle = AcquireControlledCharacter();
    if (!handle.IsValid()) {
        return;
    }
    if (BehaviourModuleComponent* modules = handle->GetBehaviourModuleComponent()) {
        fn(modules->lockOn);
    }
}

}  // namespace

ScriptRequestFlags::ScriptRequestFlags(AllocatorRef* allocator) : m_allocator(allocator)
{
    m_sentinel.next = &m_sentinel;
    m_sentinel.previous = &m_sentinel;
    m_sentinel.holder = nullptr;
    static constexpr int32_t kAdmission[kFlagCount] = {
        1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1,
    };
    for (uint32_t i = 0; i < kFlagCount; ++i) {
        m_admission[i] = kAdmission[i];
    }
}

ScriptRequestFlags::~ScriptRequestFlags()
{
    // Holders still registered go with the arbiter; their effects are not undone.
    Node* node = m_sentinel.next;
    while (node != &m_sentinel) {
        Node* next = node->next;
        m_allocator->Free(node->holder, sizeof(RequestHolder));
        m_allocator->Free(node, sizeof(Node));
        node = next;
    }
}

ScriptRequestFlags* ScriptRequestFlags::Get()
{
    if (g_scriptSystem == nullptr) {
        return nullptr;
    }
    return dynamic_cast<ScriptRequestFlags*>(g_scriptSystem->GetOwnedSubManager(ScriptSystem::kRequestFlagsSlot));
}

bool ScriptRequestFlags::AddHolder(RequestHolder** holderKey)
{
    void* holderMemory = m_allocator->Allocate(sizeof(RequestHolder), 8, nullptr);
    void* nodeMemory = holderMemory != nullptr ? m_allocator->Allocate(sizeof(Node), 8, nullptr) : nullptr;
    if (nodeMemory == nullptr) {
        if (holderMemory != nullptr) {
            m_allocator->Free(holderMemory, sizeof(RequestHolder));
        }
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return false;
    }
    RequestHolder* holder = new (holderMemory) RequestHolder();
    Node* node = new (nodeMemory) Node{&m_sentinel, m_sentinel.previous, holder};
    m_sentinel.previous->next = node;
    m_sentinel.previous = node;
    ++m_holderCount;
    *holderKey = holder;
    return true;
}

void ScriptRequestFlags::RemoveHolder(RequestHolder** holderKey)
{
    Node* node = FindNode(*holderKey);
    if (node == nullptr) {
        return;
    }
    node->previous->next = node->next;
    node->next->previous = node->previous;
    --m_holderCount;
    m_allocator->Free(node->holder, sizeof(RequestHolder));
    m_allocator->Free(node, sizeof(Node));
    *holderKey = nullptr;
}

void ScriptRequestFlags::ReleaseAll(RequestHolderKey holderKey)
{
    for (uint32_t flag = 0; flag < kFlagCount; ++flag) {
        Release(holderKey, flag);
    }
}

ScriptRequestFlags::Node* ScriptRequestFlags::FindNode(const RequestHolder* holder) const
{
    if (holder == nullptr) {
        return nullptr;
    }
    for (Node* node = m_sentinel.next; node != &m_sentinel; node = node->next) {
        if (node->holder == holder) {
            return node;
        }
    }
    return nullptr;
}

bool ScriptRequestFlags::Request(RequestHolderKey holderKey, uint32_t flag)
{
    if (flag >= kFlagCount || holderKey == nullptr) {
        return false;
    }
    Node* node = FindNode(*holderKey);
    if (node == nullptr || HasBit(*node->holder, flag)) {
        return false;
    }
    const int32_t admission = m_admission[flag];
    if (admission != kShared && admission != kExclusive) {
        return false;
    }
    if (admission == kExclusive && CountHolders(flag) != 0) {
        return false;
    }
    SetBit(*node->holder, flag, true);
    ApplyChange(flag, true);
    return true;
}

void ScriptRequestFlags::Release(RequestHolderKey holderKey, uint32_t flag)
{
    if (flag >= kFlagCount || holderKey == nullptr) {
        return;
    }
    Node* node = FindNode(*holderKey);
    if (node == nullptr || !HasBit(*node->holder, flag)) {
        return;
    }
    SetBit(*node->holder, flag, false);
    ApplyChange(flag, false);
}

bool ScriptRequestFlags::IsHeldBy(RequestHolderKey holderKey, uint32_t flag) const
{
    if (flag >= kFlagCount || holderKey == nullptr) {
        return false;
    }
    const Node* node = FindNode(*holderKey);
    return node != nullptr && HasBit(*node->holder, flag);
}

uint32_t ScriptRequestFlags::CountHolders(uint32_t flag) const
{
    uint32_t count = 0;
    for (const Node* node = m_sentinel.next; node != &m_sentinel; node = node->next) {
        count += HasBit(*node->holder, flag) ? 1 : 0;
    }
    return count;
}

void ScriptRequestFlags::ApplyChange(uint32_t flag, bool granted)
{
    const uint32_t holders = CountHolders(flag);
    if (granted && holders == 1) {
        RunGrantEffect(flag);
    } else if (!granted && holders == 0) {
        RunReleaseEffect(flag);
    }
}

void ScriptRequestFlags::SetFlagByte(uint32_t flag, bool on)
{
    m_data.flagBytes[flag] = on ? 1 : 0;
    if (flag == 8 && g_featureRestrictions != nullptr) {
        g_featureRestrictions->SetRestriction(kFeatureRestrictionOfFlag8, on);
    }
    if (flag == 9 && g_uiFlowManager != nullptr) {
        g_uiFlowManager->SetStateBits(kUiFlowBitOfFlag9, on);
    }
}

void ScriptRequestFlags::RunGrantEffect(uint32_t flag)
{
    if (HasFlagByte(flag)) {
        SetFlagByte(flag, true);
        return;
    }
    switch (flag) {
    case 10:
        m_gameDataHold.Take(g_gameData != nullptr ? &g_gameData->ScriptHoldCounter() : nullptr);
        break;
    case 11:
        m_eventRunnerHold.Take(g_playerController != nullptr ? &g_playerController->eventRunnerHoldCount : nullptr);
        break;
    case 20:
        if (g_soundDirector != nullptr) {
            g_soundDirector->SetLayer7Held(true);
            if (g_soundDirector->IsBgmReady()) {
                BgmPlayer& bgm = g_soundDirector->GetBgmPlayer();
                bgm.SetRequestBit(kHeldMusicLayer, false);
                bgm.SelectLayer(kHeldMusicLayer, false, 0.0f);
            }
        }
        break;
    case 22:
        if (EventHold* hold = EventHold::Get()) {
            hold->SetHoldState(hold->Evaluate());
        }
        break;
    case 29:
        m_data.transition29 = TransitionBlock{};
        break;
    default:
        break;
    }
}

void ScriptRequestFlags::RunReleaseEffect(uint32_t flag)
{
    if (HasFlagByte(flag)) {
        SetFlagByte(flag, false);
        return;
    }
    switch (flag) {
    case 0:
        m_data.target.targets[0] = m_data.target.targets[1] = m_data.target.targets[2] = EntityReference{};
        m_data.target.use = 0;
        m_data.target.enable = 1;
        break;
    case 1:
        m_data.uiTargetId = 0;
        m_data.uiTargetFlag = 0;
        break;
    case 3: m_data.transitionSource = ScriptPair{}; break;
    case 4: m_data.destinationLocation = 0; break;
    case 5: m_data.restartPartySetting = 0; break;
    case 10: m_gameDataHold.Drop(); break;
    case 11: m_eventRunnerHold.Drop(); break;
    case 12: m_data.value12 = 0; break;
    case 13:
        m_data.lockOnRow13 = 0;
        SetPlayerBehaviourMode(0);
        break;
    case 14: m_data.value14 = 0; break;
    case 15:
        if (SceneOptionList* options = SceneOptionList::Get()) {
            options->Clear();
        }
        break;
    case 16: m_data.questId16 = 0; break;
    case 18:
        m_data.promptOwner18 = ScriptPair{};
        m_data.value18 = 0;
        break;
    case 19: m_data.script19 = ScriptPair{}; break;
    case 20: m_musicReleaseCountdown = kMusicReleaseSteps; break;
    case 21:
        WithPlayerLockOn([](BehaviourModuleComponent::LockOnState& lockOn) {
            lockOn.forcedTarget = 0;
            lockOn.flags &= ~BehaviourModuleComponent::LockOnState::kForcedTargetBit;
        });
        m_data.playerControl21 = ScriptPair{};
        break;
    case 22:
        if (EventHold* hold = EventHold::Get()) {
            hold->SetHoldState(EventHold::kOff);
        }
        break;
    case 24: m_data.value24 = 0; break;
    case 29:
        if ((m_data.transition29.flagWord & 0xFF) == 0) {
            m_data.transition29 = TransitionBlock{};
        }
        break;
    default:
        break;
    }
}

void ScriptRequestFlags::SetTarget(RequestHolderKey holderKey, const ScriptTargetRequest& description)
{
    if (IsHeldBy(holderKey, 0)) {
        m_data.target = description;
    }
}

void ScriptRequestFlags::SetResultRequest(RequestHolderKey holderKey, const ResultScreenRequest& request)
{
    if (!IsHeldBy(holderKey, 2)) {
        return;
    }
    m_data.result = request;
    if (g_battleResultManager == nullptr) {
        return;
    }
    g_battleResultManager->EndResult();
    if (request.on != 0 && request.kind != 0) {
        g_battleResultManager->RequestResult(request.kind, 0, request.option, nullptr);
    }
}

void ScriptRequestFlags::AddStreamingFocus(RequestHolderKey holderKey, const StreamingFocusEntry& entry)
{
    if (!IsHeldBy(holderKey, 28)) {
        return;
    }
    StreamingFocusList& list = m_data.streamingFocus;
    bool known = false;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.entries[i].scriptKind == entry.scriptKind && list.entries[i].scriptId == entry.scriptId) {
            list.entries[i].layoutId = entry.layoutId;
            known = true;
            break;
        }
    }
    // A ninth distinct entry is refused.
    if (!known && list.count < StreamingFocusList::kCapacity) {
        for (uint32_t i = list.count; i > 0; --i) {
            list.entries[i] = list.entries[i - 1];
        }
        list.entries[0] = entry;
        ++list.count;
    }
    RefreshStreamingFocus(list);
}

void ScriptRequestFlags::RemoveStreamingFocus(RequestHolderKey holderKey, const StreamingFocusEntry& entry)
{
    if (!IsHeldBy(holderKey, 28)) {
        return;
    }
    StreamingFocusList& list = m_data.streamingFocus;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.entries[i].scriptKind == entry.scriptKind && list.entries[i].scriptId == entry.scriptId) {
            for (uint32_t j = i + 1; j < list.count; ++j) {
                list.entries[j - 1] = list.entries[j];
            }
            --list.count;
            list.entries[list.count] = StreamingFocusEntry{};
            break;
        }
    }
    RefreshStreamingFocus(list);
}

bool ScriptRequestFlags::MayReplaceTransitionSource(const ScriptPair& candidate) const
{
    const ScriptPair& stored = m_data.transitionSource;
    if (TransitionRank(candidate) > TransitionRank(stored)) {
        return false;
    }
    if (stored.IsSet() && g_scriptSystem != nullptr) {
        if (SceneScript* script = g_scriptSystem->FindScript(stored.kind, stored.id)) {
            script->OnDisplacedAsTransitionSource();
        }
    }
    return true;
}

void ScriptRequestFlags::SetPlayerBehaviourMode(uint32_t rowId)
{
    WithPlayerLockOn([rowId](BehaviourModuleComponent::LockOnState& lockOn) { lockOn.overrideRows[1] = rowId; });
}

void ScriptRequestFlags::StepMusicRelease()
{
    if (m_musicReleaseCountdown == 0) {
        return;
    }
    --m_musicReleaseCountdown;
    if (m_musicReleaseCountdown != 0) {
        return;
    }
    if (g_soundDirector != nullptr) {
        g_soundDirector->SetLayer7Held(false);
        if (g_soundDirector->IsBgmReady()) {
            g_soundDirector->GetBgmPlayer().ResumeLayer(kHeldMusicLayer, 0.0f);
        }
    }
}

void ScriptRequestFlags::EndMusicHoldNow()
{
    if (m_musicReleaseCountdown != 0) {
        m_musicReleaseCountdown = 1;
        StepMusicRelease();
    }
}

void ScriptRequestFlags::FrameUpdate(DeltaTimer&)
{
    StepMusicRelease();
}

void ScriptRequestFlags::Shutdown()
{
    EndMusicHoldNow();
}

void ScriptRequestFlags::OnMapLeft(bool)
{
    EndMusicHoldNow();
}
