#include "entity/components/SoundEmitterComponent.h"

#include <algorithm>
#include <new>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterCalls.h"
#include "entity/components/CharacterSoundComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "sound/SoundDirector.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEnvironment.h"
#include "sound/SoundManager.h"
#include "render/LocatorSkeletonSource.h"
#include "story/CharacterAnimationBinding.h"

namespace {

constexpr uint32_t kSoundEmitterRow = 8;

void EntityRotation(const Entity& entity, Matrix44* out)
{
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const SceneNode* node = entity.GetSceneNode();
    Matrix44::FromEulerAngles(out, node != nullptr ? node->GetRotation() : none);
}

Vector3 TranslationOf(const Matrix44& matrix)
{
    return Vector3{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
}

}  // namespace

SoundEmitterComponent::SoundEmitterComponent() : m_bodyListener(this) {}

SoundEmitterComponent::~SoundEmitterComponent()
{
    for (SoundEntry& entry : m_entries) {
        ReleaseEntry(entry);
    }
    m_entries.clear();
    FreeVoiceProbe();
}

bool SoundEmitterComponent::Initialize(const ComponentBuildContext& context)
{
    if (context.entity != nullptr) {
        if (auto* body = context.entity->Get<CharacterBodyComponent>()) {
            const uint64_t before = body->GetListenerCount();
            body->AddListener(&m_bodyListener);
            m_bodyRegistered = body->GetListenerCount() != before;
        }
    }
    return true;
}

void SoundEmitterComponent::Shutdown(Entity* entity)
{
    FreeVoiceProbe();
    for (SoundEntry& entry : m_entries) {
        ReleaseEntry(entry);
    }
    m_entries.clear();
    if (m_bodyRegistered && entity != nullptr) {
        if (auto* body = entity->Get<CharacterBodyComponent>()) {
            body->RemoveListener(&m_bodyListener);
        }
    }
    m_bodyRegistered = false;
}

void SoundEmitterComponent::ReleaseEntry(SoundEntry& entry)
{
    if (entry.emitter != nullptr) {
        entry.emitter->Release();
        entry.emitter = nullptr;
    }
}

void SoundEmitterComponent::FreeVoiceProbe()
{
    if (m_voiceProbe == nullptr) {
        return;
    }
    for (SoundEntry& entry : m_entries) {
        if (entry.emitter != nullptr) {
            entry.emitter->SetSharedProbe(nullptr);
        }
    }
    delete m_voiceProbe;
    m_voiceProbe = nullptr;
}

void SoundEmitterComponent::OnEntityStateBit(const EntityStateChange& change)
{
    if (change.bit >= kEntityStateBitCount || ((kIgnoredStateBits >> change.bit) & 1) != 0) {
        return;
    }
    const uint32_t before = m_offMask;
    // A change that does not enable switches the entity's behaviour off (hidden).
    if (change.enable == 0) {
        m_offMask |= 1u << change.bit;
    } else {
        m_offMask &= ~(1u << change.bit);
    }
    if ((before == 0) == (m_offMask == 0)) {
        return;
    }
    const bool paused = m_offMask != 0;
    for (SoundEntry& entry : m_entries) {
        if (entry.emitter != nullptr && entry.emitter->IsPlaying()) {
            entry.emitter->SetPaused(paused, 0.0f);
        }
    }
}

SoundEmitter* SoundEmitterComponent::AddSound(const SoundRequest& request)
{
    if (request.muteGrouped != 0 && IsMuted()) {
        return nullptr;
    }
    SoundEmitter* emitter = CreateEmitter(request.withVoiceProbe != 0);
    if (emitter == nullptr) {
        return nullptr;
    }
    SoundEntry entry;
    entry.emitter = emitter;
    entry.locatorId = request.locatorId;
    entry.flags = (request.autoRemove != 0 ? kEntryAutoRemove : 0) | (request.follow != 0 ? kEntryFollow : 0) |
                  (request.placeOnce != 0 ? kEntryPlaceOnce : 0) | (request.muteGrouped != 0 ? kEntryMuteGrouped : 0);
    entry.offset = request.offset;
    entry.secondVector = request.secondVector;
    entry.completion = request.completion;
    entry.sceneNode = request.sceneNode;
    m_entries.push_back(entry);
    return emitter;
}

SoundEmitter* SoundEmitterComponent::CreateEmitter(bool withVoiceProbe)
{
    Entity* entity = GetEntity();
    if (g_soundDirector == nullptr || entity == nullptr) {
        return nullptr;
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    SoundEmitter* emitter = g_soundDirector->CreateEmitterAt(entity->GetWorldIndex(), position);
    if (emitter == nullptr) {
        return nullptr;
    }
    if (withVoiceProbe && !IsPlayersCharacter(entity->GetId())) {
        SoundEnvironment* environment = EnsureVoiceProbe();
        if (environment != nullptr && environment->UsesProbes()) {
            emitter->SetSharedProbe(m_voiceProbe);
        }
    }
    if (m_offMask != 0) {
        emitter->SetPaused(true, 0.0f);
    }
    return emitter;
}

SoundEnvironment* SoundEmitterComponent::EnsureVoiceProbe()
{
    SoundEnvironment* environment = g_soundEnvironment;
    if (environment != nullptr && environment->UsesProbes() && m_voiceProbe == nullptr) {
        m_voiceProbe = new (std::nothrow) SoundEnvironmentProbe();
        if (m_voiceProbe != nullptr) {
            SoundProbeState::Reset(&m_voiceProbe->state, environment->GetDefaultAreaValue());
        }
    }
    return environment;
}

void SoundEmitterComponent::RemoveSound(SoundEmitter* emitter)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->emitter == emitter) {
            if (m_voiceProbe != nullptr) {
                emitter->SetSharedProbe(nullptr);
            }
            ReleaseEntry(*it);
            m_entries.erase(it);
            return;
        }
    }
}

void SoundEmitterComponent::SetSoundsEnabled(bool enable)
{
    if (enable) {
        m_flags &= static_cast<uint8_t>(~kFlagMuted);
        return;
    }
    if (IsMuted()) {
        return;
    }
    m_flags |= kFlagMuted;
    SoundManager* sounds = SoundManager::Get();
    for (SoundEntry& entry : m_entries) {
        if ((entry.flags & kEntryMuteGrouped) != 0 && entry.emitter != nullptr && entry.emitter->HasSoundHandle() &&
            sounds != nullptr) {
            sounds->StopSound(&entry.emitter->GetSoundHandle(), 0.0f);
        }
    }
}

bool SoundEmitterComponent::PlaceOffset(int32_t locatorId, const Vector3& offset, WorldPosition* out) const
{
    const Entity* entity = GetEntity();
    if (entity == nullptr) {
        return false;
    }
    Matrix44 transform;
    EntityRotation(*entity, &transform);
    Matrix44 locator;
    LocatorComponent* locators = locatorId != 0 ? entity->Get<LocatorComponent>() : nullptr;
    if (locators != nullptr && locators->GetLocatorTransform(locatorId, &locator)) {
        Matrix44::MultiplyAffineInto(&transform, locator, transform);
    }
    Vector3 moved = offset;
    Matrix44::TransformPointInPlace(&moved, transform);
    WorldPosition base;
    entity->GetWorldPosition(&base);
    WorldPosition::Offset(out, base, moved);
    return true;
}

bool SoundEmitterComponent::PlayOneShotAt(const void* sound, const SoundRequest& request, float volume, float parameter,
                                          uint32_t soundIndex)
{
    WorldPosition position;
    if (g_soundDirector == nullptr || !PlaceOffset(request.locatorId, request.offset, &position)) {
        return false;
    }
    return g_soundDirector->PlaySoundAt(sound, position, 0, volume, parameter, &soundIndex, 1);
}

uint32_t SoundEmitterComponent::AreaValue() const
{
    // Entities with a model set carry an area value of their own; until the model set records
    // one, every entity takes the sound system's default.
    return g_soundEnvironment != nullptr ? g_soundEnvironment->GetDefaultAreaValue() : 0;
}

void SoundEmitterComponent::UpdateEmitters()
{
    const uint32_t area = AreaValue();
    const SoundManager* sounds = SoundManager::Get();
    for (size_t i = 0; i < m_entries.size();) {
        SoundEntry& entry = m_entries[i];
        SoundEmitter* emitter = entry.emitter;
        if ((entry.flags & kEntryAutoRemove) != 0 &&
            (!emitter->HasSoundHandle() || sounds == nullptr || sounds->IsSoundStopped(emitter->GetSoundHandle()))) {
            const SoundCompletion completion = entry.completion;
            ReleaseEntry(entry);
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            if (completion.user != nullptr && completion.function != nullptr) {
                completion.function(completion.user, nullptr);
            }
            continue;
        }
        if ((entry.flags & (kEntryFollow | kEntryPlaceOnce)) != 0) {
            if (entry.sceneNode != nullptr) {
                Matrix44 world;
                entry.sceneNode->GetWorldMatrix(&world);
                Vector3 point = entry.offset;
                Matrix44::TransformPointInPlace(&point, world);
                emitter->SetPosition(point, area);
            } else {
                WorldPosition position;
                if (PlaceOffset(entry.locatorId, entry.offset, &position)) {
                    emitter->SetWorldPosition(position, area);
                }
            }
            if ((entry.flags & kEntryPlaceOnce) != 0) {
                emitter->MarkMoved();
                entry.flags &= ~kEntryPlaceOnce;
            }
        } else if (emitter->HasOwnProbe()) {
            emitter->RefreshProbe(area);
        } else {
            emitter->UpdateOcclusion();
        }
        ++i;
    }
}

void SoundEmitterComponent::UpdateVoiceProbe()
{
    Entity* entity = GetEntity();
    if (entity == nullptr || IsPlayersCharacter(entity->GetId()) || m_voiceProbe == nullptr) {
        return;
    }
    if (auto* combat = entity->Get<CharacterCombatComponent>()) {
        if (const BattleParameters* battle = combat->GetBattleParameters(); battle != nullptr && battle->IsDefeated()) {
            return;
        }
    }
    LocatorComponent* locators = entity->Get<LocatorComponent>();
    auto* animation = entity->Get<AnimationComponent>();
    Vector3 offset;
    if (!FindVoiceOffset(locators, animation != nullptr ? animation->GetBinding() : nullptr, &offset)) {
        return;
    }
    Matrix44 rotation;
    EntityRotation(*entity, &rotation);
    Matrix44::TransformPointInPlace(&offset, rotation);
    WorldPosition base;
    entity->GetWorldPosition(&base);
    WorldPosition at;
    WorldPosition::Offset(&at, base, offset);
    const Vector3 point = at.GetAbsolutePosition();

    const auto* voice = entity->Get<CharacterSoundComponent>();
    const float range = VoiceRange(voice != nullptr ? voice->GetVoiceRange() : 0.0f);
    if (g_soundEnvironment != nullptr) {
        g_soundEnvironment->UpdateProbe(&m_voiceProbe->state, point, range);
    } else {
        m_voiceProbe->state.flags &= ~SoundProbeState::kFlagValid;
    }
}

bool SoundEmitterComponent::FindVoiceOffset(LocatorComponent* locators, const LocatorSkeletonSource* bones, Vector3* out)
{
    auto bone = [&](const char* name) {
        Matrix44 matrix;
        if (bones == nullptr || !bones->GetBoneTransformA(bones->FindBoneIndex(name), &matrix)) {
            return false;
        }
        *out = TranslationOf(matrix);
        return true;
    };
    auto locator = [&](int32_t id) { return locators != nullptr && locators->GetLocatorOffset(id, out); };
    return locator(kVoiceLocator) || bone("j_face") || locator(kCentreLocator) || bone("n_center");
}

float SoundEmitterComponent::VoiceRange(float voiceSourceRange) const
{
    float range = std::max(kMinVoiceRange, voiceSourceRange);
    if (const SoundManager* sounds = SoundManager::Get()) {
        for (const SoundEntry& entry : m_entries) {
            if (entry.emitter != nullptr && entry.emitter->HasSoundHandle()) {
                range = std::max(range, sounds->GetMaxAudibleDistance(entry.emitter->GetSoundHandle()));
            }
        }
    }
    return range;
}

void SoundEmitterComponent::OnTeleported()
{
    for (SoundEntry& entry : m_entries) {
        if (entry.emitter != nullptr) {
            entry.emitter->MarkMoved();
        }
    }
    // The probe exists only once a voice needed it: an early jump has nothing to reset.
    if (m_voiceProbe != nullptr) {
        SoundProbeState::Reset(&m_voiceProbe->state,
                               g_soundEnvironment != nullptr ? g_soundEnvironment->GetDefaultAreaValue() : 0);
    }
}

// The manager.

namespace {

class SoundEmitterUpdateCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override
    {
        static_cast<SoundEmitterComponent*>(static_cast<Component*>(*slot))->UpdateEmitters();
    }
};

class VoiceProbeUpdateCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override
    {
        static_cast<SoundEmitterComponent*>(static_cast<Component*>(*slot))->UpdateVoiceProbe();
    }
};

ComponentManager* MakeSoundEmitterManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) SoundEmitterComponentManager(info);
}

}  // namespace

SoundEmitterComponentManager::~SoundEmitterComponentManager() { UnregisterSteps(); }

bool SoundEmitterComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate emitters;
    emitters.BindMember<SoundEmitterComponentManager, &SoundEmitterComponentManager::UpdateEmittersPhase>(this);
    FrameDelegate probes;
    probes.BindMember<SoundEmitterComponentManager, &SoundEmitterComponentManager::UpdateVoiceProbesPhase>(this);
    m_stepsRegistered = RegisterFrameStep(FrameStep::kComponentType9ManagerStep1, emitters);
    m_stepsRegistered = RegisterFrameStep(FrameStep::kComponentType9ManagerStep2, probes) || m_stepsRegistered;
    return true;
}

void SoundEmitterComponentManager::UnregisterSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    for (FrameStep step : {FrameStep::kComponentType9ManagerStep1, FrameStep::kComponentType9ManagerStep2}) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
    m_stepsRegistered = false;
}

void SoundEmitterComponentManager::Release()
{
    UnregisterSteps();
    PooledComponentManager::Release();
}

void SoundEmitterComponentManager::UpdateEmittersPhase(DeltaTimer&)
{
    if (GetLiveList().Size() != 0) {
        DispatchComponentPass<SoundEmitterUpdateCall>(GetLiveList());
    }
}

void SoundEmitterComponentManager::UpdateVoiceProbesPhase(DeltaTimer&)
{
    if (GetLiveList().Size() != 0) {
        DispatchComponentPass<VoiceProbeUpdateCall>(GetLiveList());
    }
}

void RegisterSoundEmitterComponentClasses()
{
    BindComponentClass(kSoundEmitterRow, &MakeSoundEmitterManager);
}
