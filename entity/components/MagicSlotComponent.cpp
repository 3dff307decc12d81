#include "entity/components/MagicSlotComponent.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ManagerFrameSteps.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/MagicManager.h"
#include "gameplay/MagicObject.h"
#include "gameplay/PlayerController.h"
#include "physics/ShapeDesc.h"
#include "platform/core/DeltaTimer.h"
#include "story/ScoreManager.h"
#include "story/StageRules.h"
#include "ui/UiLogSystem.h"

namespace {

constexpr float kMagicSlotEpsilon = 1.1920929e-7f;
constexpr uint32_t kMagicSlotRow = 44;
constexpr uint32_t kResumeMessage = 105;
constexpr uint32_t kSuspendMessage = 104;
constexpr uint32_t kReleaseMessage = 102;
constexpr uint32_t kSuspendNotification = 11;
constexpr uint32_t kHeldRestrictionKind = 14;
constexpr uint32_t kChargeCancelKind = 5;
constexpr uint32_t kLaunchScoringAction = 13;
constexpr uint32_t kLaunchStageEvent = 5;
constexpr float kLaunchTime = 0.16666667f;
// The summoned entity's sphere: its object kind, shape filter value and collision-filter row.
constexpr int32_t kSphereKind = 10;
constexpr int32_t kSphereShapeFilter = 255;
constexpr uint32_t kSphereFilterRow = 51;

Entity* FindEntity(uint32_t id)
{
    return g_entityManager != nullptr && id != 0 ? g_entityManager->FindEntity(id) : nullptr;
}

CharacterComponent* CharacterOf(uint32_t id)
{
    Entity* entity = FindEntity(id);
    return entity != nullptr ? entity->GetCharacterComponent() : nullptr;
}

BattleParameters* BattleOf(uint32_t id)
{
    CharacterComponent* character = CharacterOf(id);
    return character != nullptr ? character->battleParameters : nullptr;
}

bool Provides(const uint32_t* provided, uint32_t count, uint32_t id)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (provided[i] == id) {
            return true;
        }
    }
    return false;
}

void StopEach(std::initializer_list<uint32_t> magicIds)
{
    for (uint32_t id : magicIds) {
        StopMagicObjects(id, -1);
    }
}

bool ActionOnCooldown(uint32_t actionId)
{
    return g_playerController != nullptr &&
           ((g_playerController->gameModeFlags & 1u) != 0 || !g_playerController->IsActionReady(actionId));
}

}  // namespace

void PostLogEntry(uint32_t id)
{
    if (g_playerController == nullptr) {
        return;
    }
    UiLogSystem* log = UiLogSystem::Get();
    if (g_playerController->logFlag && log != nullptr && log->HasWidgets()) {
        log->AddEntry(id);
    }
    g_playerController->AppendLogEntry(id);
}

MagicSlotComponent::~MagicSlotComponent() = default;

bool MagicSlotComponent::Initialize(const ComponentBuildContext& context)
{
    m_ownerId = context.entity != nullptr ? context.entity->GetId() : 0;
    m_ownerIdCopy = m_ownerId;
    m_heldCount = 0;
    m_recordCount = 0;
    m_countedCount = 0;
    auraTimer = 0.0f;
    auraHold = 0;
    return true;
}

void MagicSlotComponent::Shutdown(Entity*)
{
    ReleaseAllHeld();
    m_recordCount = 0;
    RemoveSphere();
    DestroySummoned();
    sphereRequested = 0;
    sphereByte = 0;
    summonPending = 0;
    removeRequested = 0;
    summonByte = 0;
    partsMarked = 0;
    for (uint32_t i = 0; i < m_countedCount; ++i) {
        m_counted[i]->FinishElements();
    }
    m_countedCount = 0;
    m_chargeCount = 0;
}

void MagicSlotComponent::DropHeld(uint32_t index)
{
    for (uint32_t i = index + 1; i < m_heldCount; ++i) {
        m_held[i - 1] = m_held[i];
    }
    m_held[--m_heldCount] = nullptr;
}

uint32_t MagicSlotComponent::AddHeld(MagicObject* magic)
{
    if (magic == nullptr) {
        return m_heldCount;
    }
    if (m_heldCount == kHeldCount) {
        m_held[0]->FinishElements();
        DropHeld(0);
    }
    m_held[m_heldCount++] = magic;
    if (m_heldCount >= 2) {
        if (BattleParameters* battle = BattleOf(m_ownerId)) {
            battle->ApplyStatusEffect(kHeldStatus, 0.0f);
        }
    }
    return m_heldCount;
}

void MagicSlotComponent::ReleaseTwoHeld()
{
    for (uint32_t n = 0; n < 2 && m_heldCount > 0; ++n) {
        MagicObject* magic = m_held[0];
        magic->SendMessage(kReleaseMessage, 0);
        magic->FinishElements();
        DropHeld(0);
    }
    if (m_heldCount < 2) {
        if (BattleParameters* battle = BattleOf(m_ownerId)) {
            battle->EndStatusEffect(kHeldStatus);
        }
    }
}

void MagicSlotComponent::ReleaseAllHeld()
{
    while (m_heldCount > 0) {
        m_held[0]->FinishElements();
        DropHeld(0);
    }
    if (BattleParameters* battle = BattleOf(m_ownerId)) {
        battle->EndStatusEffect(kHeldStatus);
    }
}

uint32_t MagicSlotComponent::AddCounted(MagicObject* magic)
{
    if (magic == nullptr) {
        return m_countedCount;
    }
    if (m_countedCount == kCountedCount) {
        m_counted[0]->FinishElements();
        for (uint32_t i = 1; i < m_countedCount; ++i) {
            m_counted[i - 1] = m_counted[i];
        }
        --m_countedCount;
    }
    m_counted[m_countedCount++] = magic;
    return m_countedCount;
}

bool MagicSlotComponent::AddSlot(MagicSlot* slot)
{
    if (slot == nullptr || m_slotCount == kSlotCount) {
        return false;
    }
    m_slots[m_slotCount++] = slot;
    return true;
}

void MagicSlotComponent::RemoveSlot(MagicSlot* slot)
{
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i] == slot) {
            for (uint32_t j = i + 1; j < m_slotCount; ++j) {
                m_slots[j - 1] = m_slots[j];
            }
            m_slots[--m_slotCount] = nullptr;
            return;
        }
    }
}

bool MagicSlotComponent::AddCharge(const MagicCharge& charge)
{
    if (m_chargeCount == kChargeCount) {
        return false;
    }
    m_charges[m_chargeCount++] = charge;
    return true;
}

void MagicSlotComponent::DropCharge(uint32_t index)
{
    for (uint32_t i = index + 1; i < m_chargeCount; ++i) {
        m_charges[i - 1] = m_charges[i];
    }
    m_charges[--m_chargeCount] = MagicCharge{};
}

bool MagicSlotComponent::AddTargeted(uint32_t entityId)
{
    if (m_targetedCount == kSlotCount) {
        return false;
    }
    for (uint32_t i = 0; i < m_targetedCount; ++i) {
        if (m_targeted[i] == entityId) {
            return false;
        }
    }
    m_targeted[m_targetedCount++] = entityId;
    return true;
}

void MagicSlotComponent::AddRecord(const WorldPosition& point)
{
    if (m_recordCount < kRecordCount) {
        m_records[m_recordCount++] = point;
    }
}

bool MagicSlotComponent::GetLastRecord(WorldPosition* out) const
{
    if (m_recordCount == 0) {
        return false;
    }
    *out = m_records[m_recordCount - 1];
    return true;
}

void MagicSlotComponent::DestroySummoned()
{
    if (summonedId != 0 && g_entityManager != nullptr) {
        g_entityManager->DestroyEntity(summonedId);
    }
    summonedId = 0;
}

uint32_t MagicSlotComponent::Summon(const WorldPosition& position, const float rotation[3])
{
    RemoveSphere();
    DestroySummoned();
    partsMarked = 0;
    summonPending = 0;
    if (g_entityManager == nullptr) {
        return 0;
    }
    EntityCreateInfo request;
    request.originId = kSummonOrigin;
    request.position = position;
    for (uint32_t i = 0; i < 3; ++i) {
        request.rotation[i] = rotation[i];
    }
    request.creationFlags = (request.creationFlags | kCreateActivate) & ~kCreateVariationFromLink;
    request.callback = &MagicSlotComponent::OnSummonCreated;
    request.callbackTarget = this;
    const uint32_t owner = m_ownerId;
    static_assert(sizeof(owner) <= sizeof(request.callbackData));
    std::memcpy(request.callbackData, &owner, sizeof(owner));
    const uint32_t id = g_entityManager->QueueCreateEntity(request);
    summonPending = 1;
    summonByte = 0;
    return id;
}

void MagicSlotComponent::OnSummonCreated(void*, const void* boundData, Entity* entity, const EntityCreateInfo&)
{
    uint32_t owner = 0;
    std::memcpy(&owner, boundData, sizeof(owner));
    // The owner may have gone while the creation was queued: find it again by its id.
    Entity* ownerEntity = FindEntity(owner);
    auto* self = ownerEntity != nullptr ? ownerEntity->Get<MagicSlotComponent>() : nullptr;
    if (self == nullptr || entity == nullptr) {
        return;
    }
    self->summonedId = entity->GetId();
    self->partsMarked = 0;
    self->sphereRequested = 0;
    self->sphereByte = 0;
    self->summonPending = 0;
    // A removal asked for while the creation was pending stays asked for: the next update takes
    // the new entity away again.
    self->summonByte = 0;
}

void MagicSlotComponent::AttachSphere()
{
    sphereRequested = 1;
    RemoveSphere();
    Entity* summoned = FindEntity(summonedId);
    AttachedObjectComponent* attached = summoned != nullptr ? summoned->Get<AttachedObjectComponent>() : nullptr;
    if (attached == nullptr) {
        return;
    }
    ShapeDesc shape;
    shape.SetSphere(sphereRadius, kSphereShapeFilter);
    ShapeChildProperties parameters;
    CollisionFilter::FromTable(parameters.filter, kSphereFilterRow);
    summonSphere = attached->CreateObjectAt(shape, parameters, kSphereKind, Vector3{0.0f, sphereHeight, 0.0f}, Vector3{});
}

void MagicSlotComponent::RemoveSphere()
{
    if (summonSphere == nullptr) {
        return;
    }
    Entity* summoned = FindEntity(summonedId);
    if (AttachedObjectComponent* attached = summoned != nullptr ? summoned->Get<AttachedObjectComponent>() : nullptr) {
        attached->RemoveObject(summonSphere);
    }
    summonSphere = nullptr;
}

bool MagicSlotComponent::IsForeignCharacterInSphere() const
{
    // The overlap collection of the sphere's bodies (mask 0x200000) is not offered by the
    // collision queries yet, so no character is found in it.
    return false;
}

void MagicSlotComponent::PlayOwnerAction(uint32_t actionId, bool* started) const
{
    CharacterComponent* character = CharacterOf(m_ownerId);
    ActionPlayResult result;
    const bool played = character != nullptr && character->PlayActionWithBlend(actionId, 0.0f, &result);
    if (started != nullptr) {
        *started = played;
    }
}

bool MagicSlotComponent::StartLaunch()
{
    if (m_launching != 0) {
        return false;
    }
    m_launching = 1;
    m_targetedCount = 0;
    bool started = false;
    PlayOwnerAction(kLaunchAction, &started);
    PostLogEntry(kLaunchLog);

    Entity* owner = FindEntity(m_ownerId);
    uint32_t lockOnId = 0;
    uint32_t effectiveId = 0;
    if (owner != nullptr) {
        if (auto* modules = owner->Get<BehaviourModuleComponent>()) {
            lockOnId = modules->targeting.lockOnTargetId;
            effectiveId = modules->targeting.effectiveTargetId;
        }
    }
    WorldPosition ownerPosition;
    if (owner != nullptr) {
        owner->GetWorldPosition(&ownerPosition);
    }
    MagicSlot* lockOnSlot = nullptr;
    MagicSlot* effectiveSlot = nullptr;
    MagicSlot* farthestSlot = nullptr;
    float farthest = -1.0f;
    uint32_t seen[kSlotCount] = {};
    uint32_t seenCount = 0;
    for (uint32_t i = 0; i < m_slotCount && lockOnSlot == nullptr; ++i) {
        MagicSlot* slot = m_slots[i];
        if (slot->state != MagicSlot::kAimed) {
            continue;
        }
        bool already = false;
        for (uint32_t j = 0; j < seenCount; ++j) {
            already = already || seen[j] == slot->targetId;
        }
        if (already || seenCount == kSlotCount) {
            continue;
        }
        seen[seenCount++] = slot->targetId;
        Entity* target = FindEntity(slot->targetId);
        if (target == nullptr) {
            continue;
        }
        if (slot->targetId == lockOnId) {
            lockOnSlot = slot;
            break;
        }
        if (slot->targetId == effectiveId && effectiveSlot == nullptr) {
            effectiveSlot = slot;
        }
        WorldPosition at;
        target->GetWorldPosition(&at);
        Vector3 d;
        WorldPosition::Difference(&d, at, ownerPosition);
        if (d.LengthSquared() > farthest) {
            farthest = d.LengthSquared();
            farthestSlot = slot;
        }
    }
    MagicSlot* chosen = lockOnSlot != nullptr ? lockOnSlot : (effectiveSlot != nullptr ? effectiveSlot : farthestSlot);
    if (chosen == nullptr) {
        // Every aimed target is gone: nothing can be launched, so the launch ends here rather
        // than run on with no slot chosen.
        m_launching = 0;
        return false;
    }
    if (g_scoreManager != nullptr && g_scoreManager->IsCounting()) {
        g_scoreManager->NotifyAction(kLaunchScoringAction, 0);
        g_scoreManager->FlushPendingBonuses();
    }
    if (g_stageRules != nullptr) {
        g_stageRules->NotifyCondition(kLaunchStageEvent, chosen->targetId);
    }
    chosen->state = MagicSlot::kLaunched;
    chosen->launchTimer = kLaunchTime;
    chosen->clearedAtLaunch = 0;
    return started;
}

bool MagicSlotComponent::AreSlotsReady() const
{
    if (m_slotCount == 0 || m_launching != 0) {
        return false;
    }
    bool aimed = false;
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i]->state == MagicSlot::kFree) {
            return false;
        }
        aimed = aimed || m_slots[i]->state == MagicSlot::kAimed;
    }
    return aimed;
}

bool MagicSlotComponent::AreSlotsFinished() const
{
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i]->state != MagicSlot::kFinished) {
            return false;
        }
    }
    return true;
}

bool MagicSlotComponent::HasActiveCharge() const
{
    for (uint32_t i = 0; i < m_chargeCount; ++i) {
        if (m_charges[i].active != 0) {
            CharacterComponent* character = CharacterOf(m_ownerId);
            return character != nullptr && character->IsCancelKindAllowed(kChargeCancelKind);
        }
    }
    return false;
}

void MagicSlotComponent::TriggerCharges()
{
    bool newlyTriggered = false;
    for (uint32_t i = 0; i < m_chargeCount;) {
        MagicCharge& charge = m_charges[i];
        if (charge.triggered == 0) {
            charge.triggered = 1;
            newlyTriggered = true;
        }
        MagicObject* magic = charge.magic;
        const uint32_t before = m_chargeCount;
        if (magic != nullptr) {
            magic->SendMessage(1, 0);
        }
        // A message that removed the entry moved the next one into its place.
        if (m_chargeCount == before) {
            ++i;
        }
    }
    PlayOwnerAction(kChargeAction, nullptr);
    if (newlyTriggered) {
        PostLogEntry(kChargeLog);
    }
}

uint32_t MagicSlotComponent::SubstituteAction(uint32_t actionId) const
{
    switch (actionId) {
    case 270:
        return auraTimer > kMagicSlotEpsilon && ActionOnCooldown(270) ? 271 : 270;
    case 307: {
        if (m_chargeCount > 0) {
            return 314;
        }
        Entity* owner = FindEntity(m_ownerId);
        const CharacterStateComponent* state = owner != nullptr ? Entity::GetCharacterStateComponent(owner) : nullptr;
        const BattleAction* action = state != nullptr && state->battleActionController != nullptr
                                         ? state->battleActionController->GetActiveAction()
                                         : nullptr;
        return action != nullptr && action->activeVariant == 307 ? 314 : 307;
    }
    case 321:
        return AreSlotsReady() ? 331 : 321;
    case 326:
        return summonTimer > kMagicSlotEpsilon && ActionOnCooldown(326) ? 327 : 326;
    case 360:
        return g_playerController != nullptr ? g_playerController->action360Replacement : 360;
    default:
        return actionId;
    }
}

uint32_t MagicSlotComponent::BaseAction(uint32_t actionId) const
{
    switch (actionId) {
    case 271: return 270;
    case 314: return 307;
    case 327: return 326;
    case 331: return 321;
    default:
        break;
    }
    if (g_playerController != nullptr && actionId == g_playerController->action360Replacement) {
        return 360;
    }
    return 0;
}

void MagicSlotComponent::OnAbilitySetsChanged(const uint32_t* provided, uint32_t count)
{
    if (!Provides(provided, count, 226)) {
        StopEach({457, 480});
    }
    if (!Provides(provided, count, 261)) {
        StopEach({992});
    }
    if (!Provides(provided, count, 270)) {
        StopEach({621, 981, 1604, 1605});
        if (auraHold == 0) {
            auraTimer = 0.0f;
        }
    }
    if (!Provides(provided, count, 326)) {
        StopEach({821, 822, 1602, 1603});
        sphereRequested = 0;
        sphereByte = 0;
        summonTimer = 0.0f;
        if (summonPending != 0) {
            removeRequested = 1;
        }
    }
    if (!Provides(provided, count, 381)) {
        ReleaseAllHeld();
    }
}

void MagicSlotComponent::Update(const DeltaTimer&)
{
    if (summonedId != 0 && partsMarked == 0) {
        if (removeRequested != 0) {
            RemoveSphere();
            DestroySummoned();
            summonPending = 0;
            removeRequested = 0;
            partsMarked = 0;
        }
    }
    if ((suspendRequests & 3u) != 0) {
        const uint32_t message = (suspendRequests & 2u) != 0 && (suspendRequests & 1u) == 0 ? kSuspendMessage : kResumeMessage;
        for (uint32_t i = 0; i < m_heldCount; ++i) {
            m_held[i]->SendMessage(message, 0);
            m_held[i]->ForEachElementNotify(kSuspendNotification, message == kResumeMessage ? 1 : 0);
        }
        suspendRequests = 0;
    }
    if (m_heldCount >= 2) {
        CharacterComponent* character = CharacterOf(m_ownerId);
        if (character != nullptr && !character->AllowsActionKind(kHeldRestrictionKind)) {
            ReleaseAllHeld();
        }
    }
    for (uint32_t i = 0; i < m_chargeCount;) {
        if (m_charges[i].keep == 0 && m_charges[i].active == 0) {
            DropCharge(i);
        } else {
            ++i;
        }
    }
    if (m_launching != 0) {
        if (AreSlotsFinished()) {
            m_launching = 0;
        } else {
            bool allAimed = true;
            for (uint32_t i = 0; i < m_slotCount; ++i) {
                allAimed = allAimed && m_slots[i]->state == MagicSlot::kAimed;
            }
            if (allAimed) {
                for (uint32_t i = 0; i < m_slotCount; ++i) {
                    if (m_slots[i]->magic != nullptr) {
                        m_slots[i]->magic->Finish(m_slots[i]->finishData);
                    }
                    m_slots[i]->state = MagicSlot::kFinished;
                }
            }
        }
    }
}

MagicSlotComponentManager::~MagicSlotComponentManager()
{
    UnregisterStepsOf(this, {FrameStep::kMagicSlotComponentManagerStep});
}

bool MagicSlotComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate step;
    step.BindMember<MagicSlotComponentManager, &MagicSlotComponentManager::UpdatePhase>(this);
    RegisterFrameStep(FrameStep::kMagicSlotComponentManagerStep, step);
    return true;
}

void MagicSlotComponentManager::Release()
{
    UnregisterStepsOf(this, {FrameStep::kMagicSlotComponentManagerStep});
    PooledComponentManager::Release();
}

void MagicSlotComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    if (RowWord(CharacterRowOf(rows), kMagicSlotColumn) == 1) {
        mask.Set(g_componentTypeIndex<MagicSlotComponent>);
    }
}

void MagicSlotComponentManager::UpdatePhase(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<MagicSlotComponent>(component)->Update(timer);
    }
}

void RegisterMagicSlotComponentClasses()
{
    BindComponentClass(kMagicSlotRow, [](const ComponentTypeInfo& info) -> ComponentManager* {
        return new (std::nothrow) MagicSlotComponentManager(info);
    });
}
