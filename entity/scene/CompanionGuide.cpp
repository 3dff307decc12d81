#include "entity/scene/CompanionGuide.h"

#include <algorithm>
#include <cmath>

#include "entity/character/CharacterSide.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "nav/AiMovementSystem.h"
#include "platform/core/DeltaTimer.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "render/GraphicsParameterManager.h"
#include "ui/HudNotices.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr float kTooFarSquared = 14400.0f;  // 120 units
constexpr float kHintDelay = 2.0f;
constexpr float kHoldLockout = 5.0f;
constexpr float kLookSeconds = 1.0f;
// The look ends early once the leader is this near the target or the camera faces it within 10
// degrees.
constexpr float kLookNearDistance = 3.0f;
const float kLookFacing = std::cos(0.17453294f);
// A hint fires only while the leader is farther than this from the target.
constexpr float kHintDistance = 4.0f;

// The main state the guide action's level asks for: 2 passive, 3 unavailable, else ready.
int32_t StateForLevel(int32_t level)
{
    return level == 2 ? CompanionGuide::kPassive : (level == 3 ? CompanionGuide::kUnavailable : CompanionGuide::kReady);
}

int32_t GuideActionLevel() { return g_playerController != nullptr ? g_playerController->guideActionLevel : 0; }

// Which main states may follow each main state.
bool MainAllows(int32_t from, int32_t to)
{
    switch (from) {
    case CompanionGuide::kOff: return to == CompanionGuide::kEvaluate;
    case CompanionGuide::kEvaluate: return to == 0 || to == 2 || to == 3;
    case CompanionGuide::kSuspended: return to == 0 || to == 1;
    case CompanionGuide::kStopped: return to == 0 || to == 2;
    case CompanionGuide::kReconfigure: return to == CompanionGuide::kEvaluate;
    default: return to == 0 || to == 2 || to == 3;
    }
}


}  // namespace

void CompanionGuide::Initialize()
{
    m_main = kOff;
    m_companion = 0;
    m_look = 0;
    EnterMain(kOff);
    if (g_playerController != nullptr) {
        g_playerController->guideInterface = this;
    }
    const uint32_t kind = GetListenerKind();
    m_listening = kind != 0 && g_placedObjectRegistry != nullptr && g_placedObjectRegistry->AddKindListener(kind, this);
    m_initialized = true;
}

uint32_t CompanionGuide::GetListenerKind()
{
    // Taken from the registry once for the whole run; 0 while none could be taken.
    static uint32_t kind = 0;
    if (kind == 0 && g_placedObjectRegistry != nullptr) {
        kind = g_placedObjectRegistry->TakeListenerKind();
    }
    return kind;
}

void CompanionGuide::OnPlacedObjectNotice(uint32_t type, const PlacedObjectNotice& notice)
{
    const uint32_t layoutId = notice.part != nullptr && notice.part->GetLayoutId() != 0 ? notice.part->GetLayoutId()
                                                                                        : GuideSettings::kInvalidId;
    if (type == 1) {
        OnGuideExitRemoved(layoutId);
    } else {
        OnGuideExitAdded(layoutId);
    }
}

void CompanionGuide::Shutdown()
{
    EnterMain(kOff);
    if (g_aiMovementSystem != nullptr) {
        g_aiMovementSystem->guideDestination = AiMovementSystem::kNoDestination;
    }
    if (g_playerController != nullptr && g_playerController->guideInterface == this) {
        g_playerController->guideInterface = nullptr;
    }
    if (m_listening && g_placedObjectRegistry != nullptr) {
        g_placedObjectRegistry->RemoveKindListener(GetListenerKind(), this);
    }
    m_listening = false;
    m_initialized = false;
}

bool CompanionGuide::EnterMain(int32_t state)
{
    const bool forced = state == kReconfigure || (state == kOff && m_main == kOff);
    if (!forced && !MainAllows(m_main, state)) {
        return false;
    }
    if (m_main == kReady) {
        m_ready = false;
    }
    m_main = state;
    switch (state) {
    case kOff:
    case kSuspended:
        StopSubMachines();
        if (g_playerController != nullptr && g_playerController->heldFieldAction == 3) {
            g_playerController->heldFieldAction = 0;
            g_playerController->holdStage = 0;
        }
        m_settings = GuideSettings{};
        m_exits.clear();
        if (state == kOff) {
            m_hintState = 0;
            m_hintInterval = kHintInterval;
        }
        break;
    case kEvaluate: {
        StopSubMachines();
        m_main = StateForLevel(GuideActionLevel());
        if (m_main == kReady) {
            m_ready = true;
        }
        if (m_main != kUnavailable) {
            StartSubMachines();
            if (m_main == kPassive) {
                m_hintDelay = kHintDelay;
                m_hintState = 1;
            }
        }
        break;
    }
    case kReconfigure:
    case kUnavailable:
        StopSubMachines();
        break;
    default:
        break;
    }
    return true;
}

void CompanionGuide::StopSubMachines()
{
    EnterLook(0);
    EnterCompanion(0);
}

void CompanionGuide::StartSubMachines()
{
    if (m_look == 0 || m_look == 2) {
        EnterLook(1);
    }
    if (m_companion == 0) {
        EnterCompanion(1);
    }
}

void CompanionGuide::EnterCompanion(int32_t state)
{
    m_companion = state;
    switch (state) {
    case 0:
        m_record = GuideRecord{};
        pathComplete = true;
        if (g_hudNotices != nullptr) {
            g_hudNotices->HideCompanionMarker();
        }
        break;
    case 1:
        m_record = BuildGuideRecord();
        if (g_hudNotices != nullptr) {
            g_hudNotices->HideCompanionMarker();
        }
        break;
    case 2:
        m_record = BuildGuideRecord();
        if (g_hudNotices != nullptr && m_record.companion != 0) {
            g_hudNotices->ShowCompanionMarker(m_record.companion);
        }
        break;
    default:
        break;
    }
}

void CompanionGuide::EnterLook(int32_t state)
{
    if (m_look == 1 && state != 1) {
        m_hintRequest = false;
    }
    if (m_look == 2 && state != 2) {
        m_lookTimer = 0.0f;
    }
    m_look = state;
    switch (state) {
    case 0:
        SetLook(false);
        SetHighlight(false);
        SetGuided(false);
        if (g_aiMovementSystem == nullptr || !g_aiMovementSystem->secondaryMoveActive) {
            m_hintInterval = kHintInterval;
        }
        m_hintState = 0;
        m_nearestObjective = 0;
        break;
    case 1:
        SetLook(false);
        SetHighlight(false);
        SetGuided(false);
        m_hintDelay = kHintDelay;
        m_hintState = 1;
        m_nearestObjective = 0;
        m_holdLockout = kHoldLockout;
        m_hintRequest = false;
        break;
    default:
        m_lookTimer = kLookSeconds;
        SetLook(true);
        // Without a target position the look is off at once, and the highlight with it.
        SetHighlight(m_lookOn);
        SetGuided(m_lookOn);
        m_hintInterval = kHintInterval;
        m_hintDelay = kHintDelay;
        m_hintState = 1;
        break;
    }
}

void CompanionGuide::SetLook(bool on)
{
    Vector3 target;
    m_lookOn = on && TargetPosition(&target);
}

void CompanionGuide::SetHighlight(bool on)
{
    if (m_highlightOn == on) {
        return;
    }
    m_highlightOn = on;
    if (g_graphicsParameterManager == nullptr) {
        return;
    }
    GraphicsParameterBlender& blender = g_graphicsParameterManager->GetBlender();
    if (on) {
        blender.PushLayer(kHighlightLayer);
    } else {
        blender.PopLayer(kHighlightLayer);
    }
}

void CompanionGuide::SetGuided(bool on)
{
    if (guided == on) {
        return;
    }
    guided = on;
    Entity* player = g_playerController != nullptr && g_entityManager != nullptr
                         ? g_entityManager->FindEntity(EntityId(g_playerController->controlledEntityId))
                         : nullptr;
    if (player != nullptr) {
        if (const CharacterSide* side = GetCharacterSide(*player)) {
            side->SetControlFlag(*player, kGuidedControlFlag, on);
        }
    }
}

int32_t CompanionGuide::ActiveMainState() const
{
    return m_main == kPassive || m_main == kReady || m_main == kUnavailable ? m_main : -1;
}

void CompanionGuide::Update(DeltaTimer& timer)
{
    if (ActiveMainState() < 0) {
        return;
    }
    const float seconds = float(timer.DeltaSeconds());
    if (g_playerController != nullptr) {
        if (!(g_playerController->heldFieldAction == 3 && g_playerController->holdStage > 1)) {
            m_holdLockout = 0.0f;
        }
        m_holdLockout -= seconds;
        if (m_holdLockout > 0.0f && g_playerController->heldFieldAction == 3) {
            g_playerController->heldFieldAction = 0;
            g_playerController->holdStage = 0;
        }
    }
    if (m_main == kReady) {
        UpdateReady();
    }
    UpdateLook(seconds);
    UpdateCompanion();
    m_stayMark = false;
}

void CompanionGuide::UpdateReady()
{
    const bool held = g_playerController != nullptr && g_playerController->heldFieldAction == 3;
    const int32_t stage = g_playerController != nullptr ? g_playerController->holdStage : 0;
    const bool guides = (m_settings.modeBits & 1) != 0;
    bool companionWanted = false;
    bool lookWanted = false;
    bool preview = false;
    if (m_startRequest || (held && stage == 3)) {
        companionWanted = guides;
        lookWanted = ((m_settings.modeBits & 2) != 0 || m_nearestObjective != 0) && !m_noLookRequest;
        if (lookWanted && m_look == 1) {
            EnterLook(2);
        }
        m_startRequest = false;
        m_noLookRequest = false;
    } else if (held && stage == 2) {
        preview = guides && TargetValid();
    } else if (m_hintRequest) {
        companionWanted = guides;
        m_hintRequest = false;
    }
    if (companionWanted) {
        if (!lookWanted) {
            m_stayMark = true;
        }
        const GuideRecord record = BuildGuideRecord();
        if (m_companion == 2 && record.targetLayoutId != m_record.targetLayoutId) {
            EnterCompanion(1);
            UpdateCompanion();
        }
        if (TargetValid()) {
            EnterCompanion(2);
        }
    } else if (preview) {
        if (m_companion == 1) {
            EnterCompanion(3);
        }
    } else if (m_companion == 3) {
        EnterCompanion(1);
    }
}

void CompanionGuide::UpdateLook(float seconds)
{
    if (m_look == 1) {
        m_nearestObjective = FindNearestObjective();
        if (m_main != kReady || !m_fieldMap) {
            return;
        }
        if (m_hintState == 1) {
            m_hintDelay -= seconds;
            if (m_hintDelay <= 0.0f) {
                m_hintState = 2;
            }
        } else if (m_hintState == 2) {
            m_hintInterval -= seconds;
            if (m_hintInterval <= 0.0f) {
                if (DistanceToTarget() > kHintDistance) {
                    m_hintRequest = true;
                }
                m_hintInterval = kHintInterval;
                m_hintDelay = kHintDelay;
                m_hintState = 1;
            }
        }
        return;
    }
    if (m_look != 2) {
        return;
    }
    m_lookTimer -= seconds;
    if (m_lookTimer <= 0.0f) {
        EnterLook(1);
        return;
    }
    if (m_lookOn && (DistanceToTarget() < kLookNearDistance || CameraFacing() >= kLookFacing)) {
        EnterLook(1);
    }
}

void CompanionGuide::UpdateCompanion()
{
    switch (m_companion) {
    case 1:
        if (m_record.companionRow != 0) {
            m_targetValid = TargetValid();
        }
        break;
    case 2:
    case 3:
        if (GuideMustEnd()) {
            EnterCompanion(1);
        }
        break;
    default:
        break;
    }
}

void CompanionGuide::Evaluate(DeltaTimer&)
{
    // Re-evaluation changes the main state only when the guide action's level asks for another
    // one: re-entering every frame would stop the look and the companion each time.
    if (ActiveMainState() < 0 || (m_main == kReady && m_startRequest) || StateForLevel(GuideActionLevel()) == m_main) {
        return;
    }
    m_main = kEvaluate;
    EnterMain(kEvaluate);
}

void CompanionGuide::ShowGuideHoldProgress(float progress, bool cancel)
{
    if (g_hudNotices == nullptr) {
        return;
    }
    // The gauge shows at the first call after it was hidden; a cancel resets it.
    g_hudNotices->SetHoldGauge(true, cancel ? 0.0f : std::clamp(progress, 0.0f, 1.0f));
    m_gaugeShown = true;
}

void CompanionGuide::HideGuideHoldProgress()
{
    if (m_gaugeShown && g_hudNotices != nullptr) {
        g_hudNotices->SetHoldGauge(false, 0.0f);
    }
    m_gaugeShown = false;
}

void CompanionGuide::OnMapPrepared(bool fieldMap)
{
    m_fieldMap = fieldMap;
    m_stageEnded = false;
    EnterMain(kOff);
}

void CompanionGuide::OnStageStart() { EnterMain(kEvaluate); }

void CompanionGuide::OnStageStop()
{
    m_points.clear();
    EnterMain(kSuspended);
}

void CompanionGuide::OnEvent307() { EnterMain(kStopped); }

int32_t CompanionGuide::GetGuideActionState() const
{
    if (g_gameConditionManager == nullptr || !g_gameConditionManager->IsConditionMet(kGuideCondition)) {
        return 3;
    }
    if (!CanStartGuide()) {
        return 2;
    }
    return guided ? 1 : 0;
}

bool CompanionGuide::CanStartGuide() const
{
    if (g_featureRestrictions != nullptr && !g_featureRestrictions->IsFeatureAllowed(kStartFeature)) {
        return false;
    }
    const uint64_t blockMask = g_scriptSystem != nullptr ? g_scriptSystem->blockMask : 0;
    if (m_settings.blockBit > 0 && m_settings.blockBit < 64 && (blockMask >> m_settings.blockBit & 1u) != 0) {
        return false;
    }
    if (g_partySystem == nullptr || g_partySystem->GetLeaderId() == 0) {
        return false;
    }
    const bool lookTarget = m_nearestObjective != 0 || m_settings.secondTargetLayoutId != GuideSettings::kInvalidId;
    const bool companionReady = m_record.companion != 0 && m_record.companionRow != 0 && pathComplete;
    return ((m_settings.modeBits & 2) != 0 && lookTarget) || ((m_settings.modeBits & 1) != 0 && companionReady);
}

bool CompanionGuide::GuideMustEnd() const
{
    if (g_featureRestrictions != nullptr && !g_featureRestrictions->IsFeatureAllowed(kContinueFeature)) {
        return true;
    }
    const uint64_t blockMask = g_scriptSystem != nullptr ? g_scriptSystem->blockMask : 0;
    if (m_settings.blockBit > 0 && m_settings.blockBit < 64 && (blockMask >> m_settings.blockBit & 1u) != 0) {
        return true;
    }
    return BuildGuideRecord().companion != m_record.companion;
}

bool CompanionGuide::TargetValid() const
{
    const GuideRecord record = m_record.companion != 0 ? m_record : BuildGuideRecord();
    if (record.companion == 0 || record.companionRow == 0 || m_nearestObjective != 0 || !pathComplete) {
        return false;
    }
    return std::find(m_exits.begin(), m_exits.end(), record.targetLayoutId) == m_exits.end();
}

GuideRecord CompanionGuide::BuildGuideRecord() const
{
    GuideRecord record;
    record.companionRow = m_settings.companionRow;
    record.orderArgument = m_settings.orderArgument;
    record.targetLayoutId = m_settings.targetLayoutId;
    record.orderValue = m_settings.orderValue;
    record.arrivalRadius = m_settings.arrivalRadius;
    if (m_settings.companionRow != 0 && g_partySystem != nullptr) {
        record.companion = g_partySystem->FindMember((uint32_t(m_settings.companionRow) & 0xFFFFFFu) | 0x1000000u);
    }
    return record;
}

void CompanionGuide::MarkGuidePoint(uint32_t guidePointId, bool add)
{
    auto found = std::find_if(m_points.begin(), m_points.end(), [&](const GuidePoint& p) { return p.id == guidePointId; });
    if (add) {
        if (found != m_points.end()) {
            ++found->count;
        } else {
            m_points.push_back({guidePointId, 1});
        }
        return;
    }
    if (found == m_points.end() || found->count == 0) {
        return;
    }
    if (--found->count == 0) {
        m_points.remove_if([](const GuidePoint& p) { return p.count == 0; });
    }
}

uint32_t CompanionGuide::GetGuidePointCount(uint32_t guidePointId) const
{
    for (const GuidePoint& point : m_points) {
        if (point.id == guidePointId) {
            return point.count;
        }
    }
    return 0;
}

void CompanionGuide::ConfigureGuide(const GuideSettings& settings, bool start, bool dropLook)
{
    const bool keepCompanion = (m_companion == 2 || m_companion == 3) &&
                               (GetGuidePointCount(m_record.targetLayoutId) != 0 ||
                                settings.targetLayoutId == m_settings.targetLayoutId);
    const int32_t keptCompanion = m_companion;
    const GuideRecord keptRecord = m_record;
    EnterMain(kReconfigure);
    m_settings = settings;
    EnterMain(kEvaluate);
    if (keepCompanion) {
        m_companion = keptCompanion;
        m_record = keptRecord;
    }
    if (g_aiMovementSystem != nullptr) {
        g_aiMovementSystem->guideDestination = settings.secondTargetLayoutId;
    }
    if (start) {
        if (m_main == kPassive) {
            m_main = kReady;
            m_ready = true;
        }
        m_startRequest = true;
        m_noLookRequest = dropLook;
    }
}

bool CompanionGuide::CompanionTooFarOrArrived(const Vector3& companion, const Vector3& leader, const Vector3& target,
                                              bool orderActive, float arrivalRadius)
{
    const float apart = (companion - leader).LengthSquared();
    if (apart > kTooFarSquared) {
        return true;
    }
    if (!orderActive || (target - companion).LengthSquared() < 1.0f) {
        const float r = arrivalRadius > 0.0f ? arrivalRadius : kDefaultArrivalRadius;
        return apart < r * r;
    }
    return false;
}
