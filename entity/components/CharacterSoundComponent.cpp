#include "entity/components/CharacterSoundComponent.h"

#include <cstring>
#include <new>

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/character/CharacterResourceLoader.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterCalls.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"
#include "sound/MotionDetector.h"
#include "sound/MotionSoundEmitter.h"
#include "entity/components/SoundEmitterComponent.h"
#include "gameplay/PlayerController.h"
#include "sound/PositionalSoundEngine.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/WorldPosition.h"

namespace character_sound {

constexpr uint32_t kSoundRow = 37;
constexpr uint32_t kSoundSetTable = 281;
constexpr uint32_t kDetectorGroupTable = 616;
constexpr uint32_t kGroundMaterialTable = 82;
constexpr uint32_t kVariantTable = 482;
constexpr Result kResultNoEngineObject = ResultCode(0x96060001);
constexpr uint32_t kFootChannels = 5;
constexpr uint32_t kFirstMotionChannel = 6;
constexpr uint32_t kMotionSounds = 12;

CharacterResourceLoader LoaderOf(const OriginRows& rows)
{
    if (const DataRow* row = rows.Get(kRowTable26)) {
        return CharacterResourceLoader::FromCharacter(RowWord(row, 3), RowWord(row, 4));
    }
    if (const DataRow* row = rows.Get(kRowTable37)) {
        return CharacterResourceLoader::FromCharacter(RowWord(row, 2), RowWord(row, 3), RowWord(row, 20), RowWord(row, 21));
    }
    return {};
}

// The kind of a detector row and the number of locators it must list.
struct DetectorKind {
    uint32_t needed;
    uint32_t countedAs;  // 0 none, 1 foot, 2 limb, 3 swing, 4 point group
};

DetectorKind KindOf(uint32_t kind)
{
    switch (kind) {
    case 1: return {1, 0};
    case 2: return {3, 0};
    case 3: return {2, 2};
    case 4: return {3, 2};
    case 5: return {4, 1};
    case 6: return {5, 1};
    case 7: return {2, 3};
    case 8: return {0, 4};  // 1 to 4
    default: return {0, 0};
    }
}

// Calls `visit` (row kind, locator list, whether one of its locators exists) for every row of
// the group.
template <class Visit>
void ForEachDetectorRow(uint32_t groupId, const LocatorPoints& points, Visit visit)
{
    const DataTable* table = FindUsableTable(kDetectorGroupTable);
    if (table == nullptr || groupId == 0) {
        return;
    }
    const DataRowSpan rows = table->GetGroupRows(groupId);
    for (uint32_t r = 0; r < rows.count; ++r) {
        const DataRow& row = rows.first[r];
        const DataRowList locators = row.GetList(8, 4, *table);
        bool takesPart = false;
        for (uint32_t i = 0; i < locators.count && !takesPart; ++i) {
            Vector3 ignored;
            takesPart = points.Find(locators.WordAt(i), &ignored);
        }
        visit(RowWord(&row, 1), locators, takesPart);
    }
}

}  // namespace character_sound

using namespace character_sound;

EntityLocatorPoints::EntityLocatorPoints(const Entity& entity, LocatorComponent& locators) : m_locators(&locators)
{
    static constexpr float kNoTurn[3] = {0.0f, 0.0f, 0.0f};
    const SceneNode* node = entity.GetSceneNode();
    Matrix44::FromEulerAngles(&m_rotation, node != nullptr ? node->GetRotation() : kNoTurn);
    WorldPosition place;
    entity.GetWorldPosition(&place);
    m_origin = place.GetAbsolutePosition();
}

bool EntityLocatorPoints::Find(uint32_t locatorId, Vector3* out) const
{
    Vector3 offset;
    if (!m_locators->GetLocatorOffset(static_cast<int32_t>(locatorId), &offset)) {
        return false;
    }
    Matrix44::TransformPointInPlace(&offset, m_rotation);
    *out = Vector3{m_origin.x + offset.x, m_origin.y + offset.y, m_origin.z + offset.z};
    return true;
}

CharacterSoundComponent::~CharacterSoundComponent()
{
    delete m_emitter;
    for (Resource*& bank : m_banks) {
        if (bank != nullptr) {
            bank->Release();
        }
    }
}

void CharacterSoundComponent::SetBank(Bank bank, Resource* resource)
{
    if (resource != nullptr) {
        resource->AddRef();
    }
    if (m_banks[bank] != nullptr) {
        m_banks[bank]->Release();
    }
    m_banks[bank] = resource;
}

bool CharacterSoundComponent::Initialize(const ComponentBuildContext& context)
{
    m_body = context.entity->Get<CharacterBodyComponent>();
    if (m_body != nullptr) {
        m_body->AddListener(this);
    }
    m_refresh = 1;
    const CharacterResourceLoader loader = LoaderOf(*context.rows);
    if (loader.IsValid()) {
        for (uint32_t bank = 0; bank < kBankCount; ++bank) {
            const char* name = loader.GetSoundBankName(bank);
            Resource* resource = name != nullptr && g_resourceCache != nullptr ? g_resourceCache->FindOrLoad(name) : nullptr;
            if (resource != nullptr) {
                SetBank(static_cast<Bank>(bank), resource);
                resource->Release();
            }
        }
        const void* variant = loader.variantRow->GetData();
        m_option = variant != nullptr ? static_cast<const uint8_t*>(variant)[177] : 0;
    }
    return true;
}

void CharacterSoundComponent::Shutdown(Entity*)
{
    if (m_body != nullptr) {
        m_body->RemoveListener(this);
        m_body = nullptr;
    }
}

void CharacterSoundComponent::OnEntityStateBit(const EntityStateChange&)
{
    const Entity* entity = GetEntity();
    SetMute(0, entity == nullptr || entity->GetStateBits() == 0);
}

void CharacterSoundComponent::OnBodyTeleported(CharacterBodyComponent&, uint32_t reason)
{
    if (reason != kImmediate) {
        m_refresh = 1;
    }
}

void CharacterSoundComponent::SetMute(uint32_t bit, bool clear)
{
    if (bit > 1) {
        return;
    }
    m_mute = clear ? (m_mute & ~(1u << bit)) : (m_mute | (1u << bit));
    if (m_emitter != nullptr && m_emitter->GetEngineObject() != nullptr) {
        m_emitter->GetEngineObject()->SetEnabled(m_mute == 0);
    }
}

bool CharacterSoundComponent::IsWithinListenerRange(const Entity& entity, float radius)
{
    float listener[3];
    if (g_positionalSoundEngine == nullptr || !g_positionalSoundEngine->GetListenerPosition(listener)) {
        return false;
    }
    WorldPosition place;
    entity.GetWorldPosition(&place);
    const Vector3 at = place.GetAbsolutePosition();
    const float dx = at.x - listener[0];
    const float dy = at.y - listener[1];
    const float dz = at.z - listener[2];
    if (dx * dx + dy * dy + dz * dz > radius * radius) {
        // Out of hearing: the detectors start afresh when the character comes back.
        m_refresh = 1;
        return false;
    }
    return true;
}

CharacterSoundComponent::DetectorCounts CharacterSoundComponent::CountDetectorRows(uint32_t groupId, const LocatorPoints& points)
{
    DetectorCounts counts;
    ForEachDetectorRow(groupId, points, [&](uint32_t kind, const DataRowList&, bool takesPart) {
        if (!takesPart) {
            return;
        }
        switch (KindOf(kind).countedAs) {
        case 1: ++counts.feet; break;
        case 2: ++counts.limbs; break;
        case 3: ++counts.swings; break;
        case 4: ++counts.groups; break;
        default: break;
        }
    });
    return counts;
}

void CharacterSoundComponent::ConfigureDetectors(Entity& entity)
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    if (character == nullptr) {
        return;
    }
    m_soundSet = character->footContactRowId;
    const DataRow* soundSet = FindTableRow(kSoundSetTable, m_soundSet);
    if (soundSet == nullptr) {
        return;
    }
    LocatorComponent* locators = entity.Get<LocatorComponent>();
    if (locators == nullptr) {
        return;
    }
    const DetectorCounts counts = CountDetectorRows(RowWord(soundSet, 4), EntityLocatorPoints(entity, *locators));
    MotionSoundConfig config;
    if (Resource* detectorBank = m_banks[kDetectorBank]) {
        config.detectorData = detectorBank->GetData();
        config.detectorSize = detectorBank->GetDataSize();
    }
    if (counts.feet + counts.limbs + counts.swings + counts.groups != 0) {
        config.callback = &OnMotionEvent;
        config.owner = this;
        config.hasBankA = m_banks[kBodyMotionBank] != nullptr;
        config.hasBankB = m_banks[kFootstepBank] != nullptr;
        config.option = m_option;
        config.footCount = counts.feet;
        config.limbCount = counts.limbs;
        config.swingCount = counts.swings;
        config.groupCount = counts.groups;
        config.enabled = true;
    }
    CreateEmitter(config);
    // Other characters' voices sample the sound environment through the emitter component's probe.
    if (!IsPlayersCharacter(entity.GetId())) {
        if (auto* emitters = entity.Get<SoundEmitterComponent>()) {
            emitters->EnsureVoiceProbe();
        }
    }
}

bool CharacterSoundComponent::CreateEmitter(const MotionSoundConfig& config)
{
    const bool made = MotionSoundEmitter::Create(&m_emitter, config);
    if (made && m_emitter->GetEngineObject() != nullptr) {
        m_emitter->GetEngineObject()->SetEnabled(m_emitter->GetConfig().enabled && m_mute == 0);
    }
    return made;
}

void CharacterSoundComponent::FillDetectors(uint32_t groupId, const LocatorPoints& points, uint32_t characterFlags,
                                            const CharacterComponent* character)
{
    MotionDetector* detector = m_emitter != nullptr ? m_emitter->GetEngineObject() : nullptr;
    auto written = [&]() {
        if (detector == nullptr) {
            ReportResult("", nullptr, kResultNoEngineObject, kLevelError);
        }
        return detector != nullptr;
    };
    uint32_t foot = 0;
    uint32_t limb = 0;
    uint32_t swing = 0;
    uint32_t group = 0;
    const bool refresh = m_refresh != 0;
    ForEachDetectorRow(groupId, points, [&](uint32_t kind, const DataRowList& locators, bool takesPart) {
        if (!takesPart || locators.count > kMaxRowLocators) {
            return;
        }
        // An absent locator of a taking-part row stands at the origin.
        Vector3 at[kMaxRowLocators];
        for (uint32_t i = 0; i < locators.count; ++i) {
            points.Find(locators.WordAt(i), &at[i]);
        }
        const DetectorKind shape = KindOf(kind);
        const bool exact = kind == 8 ? (locators.count >= 1 && locators.count <= 4) : locators.count == shape.needed;
        switch (shape.countedAs) {
        case 0:
            if (exact && shape.needed != 0 && written()) {
                const uint32_t flags = ((characterFlags & 1) == 0 ? 1u : 0u) | (refresh ? 2u : 0u) | (kind == 2 ? 8u : 0u);
                detector->SetPrimary(at, locators.count, flags);
            }
            break;
        case 1: {
            // At most eight feet: later foot rows are left out.
            if (foot >= kFootSlots) {
                return;
            }
            const uint32_t slot = foot++;
            if (materialOverride != 0) {
                footMaterial[slot] = materialOverride;
                footParameter[slot] = parameterOverride;
            } else if (character != nullptr && slot < CharacterComponent::kMaxFootContacts &&
                       character->footContacts[slot].enabled != 0) {
                const CharacterComponent::FootContact& contact = character->footContacts[slot];
                footMaterial[slot] = static_cast<int32_t>(contact.surfaceRowId);
                footParameter[slot] = contact.surfaceValue;
            }
            if (exact && written()) {
                detector->SetFoot(slot, at, locators.count, footMaterial[slot], footParameter[slot], kind == 6 ? 2u : 0u);
            }
            break;
        }
        case 2: {
            const uint32_t slot = limb++;
            if (exact && written()) {
                detector->SetLimb(slot, at, locators.count, kind == 4);
            }
            break;
        }
        case 3: {
            const uint32_t slot = swing++;
            if (exact && written()) {
                detector->SetSwing(slot, at, locators.count);
            }
            break;
        }
        case 4: {
            const uint32_t slot = group++;
            if (exact && written()) {
                detector->SetPointGroup(slot, at, locators.count);
            }
            break;
        }
        default: break;
        }
    });
}

int32_t CharacterSoundComponent::UpdateDetectors(const DeltaTimer& timer)
{
    Entity* entity = GetEntity();
    const CharacterComponent* character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    MotionDetector* detector = m_emitter != nullptr ? m_emitter->GetEngineObject() : nullptr;
    LocatorComponent* locators = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    if (detector == nullptr || !detector->IsValid() || character == nullptr || locators == nullptr) {
        return MotionSoundEmitter::ReleaseFinished(&m_emitter);
    }
    if (detector->IsPositional() && !IsWithinListenerRange(*entity, detector->GetRadius())) {
        return MotionSoundEmitter::ReleaseFinished(&m_emitter);
    }
    const EntityLocatorPoints points(*entity, *locators);
    const DataRow* soundSet = FindTableRow(kSoundSetTable, m_soundSet);
    if (soundSet == nullptr) {
        return MotionSoundEmitter::ReleaseFinished(&m_emitter);
    }
    FillDetectors(RowWord(soundSet, 4), points, static_cast<uint32_t>(character->flags), character);
    m_refresh = 0;
    return MotionSoundEmitter::Update(&m_emitter, static_cast<float>(timer.DeltaSeconds()));
}

void CharacterSoundComponent::OnMotionEvent(void* owner, MotionSoundEmitter& emitter, uint32_t channel, uint32_t index)
{
    auto* self = static_cast<CharacterSoundComponent*>(owner);
    const int32_t material = index < kFootSlots ? self->footMaterial[index] : 0;
    const float parameter = index < kFootSlots ? self->footParameter[index] : 0.0f;
    const Choice choice = self->SelectSound(channel, material, parameter);
    if (choice.bank != nullptr) {
        emitter.Play(choice.bank, choice.index, self->SoundSpace(), choice.parameter);
    }
}

const void* CharacterSoundComponent::SoundSpace() const
{
    const Entity* entity = GetEntity();
    if (entity == nullptr || IsPlayersCharacter(entity->GetId())) {
        return nullptr;
    }
    const auto* emitters = entity->Get<SoundEmitterComponent>();
    return emitters != nullptr ? emitters->GetSoundSpace() : nullptr;
}

float CharacterSoundComponent::GetVoiceRange() const
{
    const MotionDetector* detector = m_emitter != nullptr ? m_emitter->GetEngineObject() : nullptr;
    return detector != nullptr ? detector->GetRadius() : 0.0f;
}

bool CharacterSoundComponent::PlayMotionSound(uint32_t channel, int32_t locatorId, float volume, int32_t material)
{
    Entity* entity = GetEntity();
    const CharacterComponent* character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    LocatorComponent* locators = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    auto* emitters = entity != nullptr ? entity->Get<SoundEmitterComponent>() : nullptr;
    const DataRow* soundSet = FindTableRow(kSoundSetTable, m_soundSet);
    if (character == nullptr || locators == nullptr || emitters == nullptr || soundSet == nullptr) {
        return false;
    }
    // The foot row that lists the locator gives its slot's material; the slot counter passes
    // every foot row before it.
    int32_t chosenMaterial = material;
    float parameter = 0.0f;
    bool listed = false;
    uint32_t slot = 0;
    const EntityLocatorPoints points(*entity, *locators);
    ForEachDetectorRow(RowWord(soundSet, 4), points, [&](uint32_t kind, const DataRowList& rowLocators, bool takesPart) {
        if (listed || !takesPart || KindOf(kind).countedAs != 1) {
            return;
        }
        for (uint32_t i = 0; i < rowLocators.count && !listed; ++i) {
            listed = static_cast<int32_t>(rowLocators.WordAt(i)) == locatorId;
        }
        if (!listed) {
            slot = slot < kFootSlots - 1 ? slot + 1 : slot;
            return;
        }
        if (materialOverride != 0) {
            chosenMaterial = materialOverride;
            parameter = parameterOverride;
        } else if (slot < CharacterComponent::kMaxFootContacts) {
            const CharacterComponent::FootContact& contact = character->footContacts[slot];
            chosenMaterial = static_cast<int32_t>(contact.surfaceRowId);
            parameter = contact.surfaceValue;
        }
    });
    const Choice choice = SelectSound(channel, chosenMaterial, parameter);
    if (choice.bank == nullptr) {
        return false;
    }
    SoundRequest request;
    request.locatorId = locatorId;
    return emitters->PlayOneShotAt(choice.bank, request, volume, choice.parameter, choice.index);
}

CharacterSoundComponent::Choice CharacterSoundComponent::SelectSound(uint32_t channel, int32_t material, float parameter) const
{
    Choice choice;
    if (channel < kFootChannels && m_banks[kFootstepBank] != nullptr) {
        const DataRow* row = material > 0 ? FindTableRow(kGroundMaterialTable, static_cast<uint32_t>(material)) : nullptr;
        const void* data = row != nullptr ? row->GetData() : nullptr;
        choice.bank = m_banks[kFootstepBank];
        // A material without a row plays the bank's first sound.
        choice.index = data != nullptr ? 20 * channel + static_cast<const uint8_t*>(data)[40] : 0;
        choice.parameter = parameter;
    } else if (channel >= kFirstMotionChannel && channel < kFirstMotionChannel + kMotionSounds &&
               m_banks[kBodyMotionBank] != nullptr) {
        choice.bank = m_banks[kBodyMotionBank];
        choice.index = channel - kFirstMotionChannel;
    }
    return choice;
}

// The manager.

namespace character_sound {


class CharacterSoundUpdateCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override
    {
        auto* component = static_cast<CharacterSoundComponent*>(static_cast<Component*>(*slot));
        component->UpdateDetectors(ScaledFor(*component));
    }
};

ComponentManager* MakeCharacterSoundManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) CharacterSoundComponentManager(info);
}

}  // namespace character_sound

CharacterSoundComponentManager::~CharacterSoundComponentManager()
{
    if (m_stepRegistered) {
        UnregisterFrameStep(FrameStep::kCharacterSoundComponentManagerStep);
    }
}

bool CharacterSoundComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate delegate;
    delegate.BindMember<CharacterSoundComponentManager, &CharacterSoundComponentManager::UpdatePhase>(this);
    m_stepRegistered = RegisterFrameStep(FrameStep::kCharacterSoundComponentManagerStep, delegate);
    return true;
}

void CharacterSoundComponentManager::Release()
{
    if (m_stepRegistered) {
        UnregisterFrameStep(FrameStep::kCharacterSoundComponentManagerStep);
        m_stepRegistered = false;
    }
    PooledComponentManager::Release();
}

bool CharacterSoundComponentManager::CollectCharacterResources(const CharacterResourceKey&, const CharacterKeyContext& context,
                                                               ResourceRequestSet* request)
{
    const char* detectorBank = LoaderOf(context.rows).GetSoundBankName(CharacterSoundComponent::kDetectorBank);
    if (detectorBank != nullptr && request != nullptr) {
        request->AddPath(detectorBank);
    }
    return true;
}

void CharacterSoundComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const CharacterResourceLoader loader = LoaderOf(rows);
    if (!loader.IsValid() || loader.GetSoundBankName(CharacterSoundComponent::kDetectorBank) == nullptr) {
        return;
    }
    if (loader.GetSoundBankName(CharacterSoundComponent::kBodyMotionBank) != nullptr ||
        loader.GetSoundBankName(CharacterSoundComponent::kFootstepBank) != nullptr) {
        mask.Set(g_componentTypeIndex<CharacterSoundComponent>);
    }
}

void CharacterSoundComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (CharacterSoundComponent* component = Find(entity.GetId())) {
        component->ConfigureDetectors(entity);
    }
}

void CharacterSoundComponentManager::OnBeforeDestruction(EntityManager&, Entity& entity)
{
    if (CharacterSoundComponent* component = Find(entity.GetId())) {
        MotionSoundEmitter* emitter = component->GetEmitter();
        MotionSoundEmitter::StopAll(&emitter);
    }
}

void CharacterSoundComponentManager::UpdatePhase(DeltaTimer& timer)
{
    DispatchComponentPass<CharacterSoundUpdateCall>(GetLiveList(), timer);
}

void RegisterCharacterSoundComponentClasses()
{
    BindComponentClass(kSoundRow, &MakeCharacterSoundManager);
}
