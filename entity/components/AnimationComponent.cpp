#include "entity/components/AnimationComponent.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "data/resource/CharacterFileSet.h"
#include "data/resource/CharacterLoaderCache.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/character/CharacterResourceLoader.h"
#include "entity/character/DetailLevelComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/character/CharacterBindingFiles.h"
#include "entity/character/CharacterRigSet.h"
#include "entity/core/CharacterPreparation.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/PreparedRenderModel.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/PhysicsCharacter.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderObject.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "story/CharacterAnimationBinding.h"
#include "story/TimelineIdListRegistry.h"
#include "platform/core/StringFormat.h"

namespace animation_component {

constexpr uint32_t kSourceEntityOriginId = 9;
constexpr uint32_t kTimelineSetTable = 483;
constexpr uint32_t kVariantTable = 482;
constexpr uint32_t kAnimationSetTable = 103;
constexpr uint32_t kSuspendedFlag = 0x1000;  // entity flag bit 12: not taken by the scheduler
constexpr uint32_t kObjectTable = 37;
constexpr uint32_t kFeatureProfileTable = 265;
constexpr uint32_t kFeatureListTable = 742;
constexpr int32_t kDefaultFeatureProfile = 4;
constexpr uint32_t kFeatureListEntries = 10;
// The feature id each feature kind answers to; an id picks the first kind that holds it.
constexpr int32_t kFeatureIdOfKind[15] = {0, 32, 31, 33, 34, 0, 30, 35, 36, 37, 27, 38, 32, 40, 41};

template <class T>
T RecordValue(const DataRow* row, uint32_t at)
{
    const auto* record = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    T value{};
    if (record != nullptr) {
        std::memcpy(&value, record + at, sizeof(T));
    }
    return value;
}

bool IsLoaded(const Resource* resource)
{
    return resource != nullptr && resource->GetResultState() == Resource::kResultLoaded;
}

// The loaded resource of a non-empty path, with a reference, or null.
Resource* FindLoaded(const char* path)
{
    if (CharacterFileSet::IsEmpty(path) || g_resourceCache == nullptr) {
        return nullptr;
    }
    Resource* resource = g_resourceCache->FindOrLoad(path);
    if (resource != nullptr && !IsLoaded(resource)) {
        resource->Release();
        return nullptr;
    }
    return resource;
}

// Hands the loaded file of `path` to the physics character as feature data of `kind`, when the
// binding lets that kind through.
void AddFeatureFile(CharacterAnimationBinding& binding, uint32_t kind, const char* path)
{
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    if (physics == nullptr || !binding.IsFeatureAllowed(kind)) {
        return;
    }
    if (Resource* resource = FindLoaded(path)) {
        physics->AddFeatureData(kind, resource->GetData());
        resource->Release();
    }
}

bool AnimationSetHasFeature(int32_t animationSetRowId, uint32_t featureId)
{
    const DataTable* table = FindUsableTable(kAnimationSetTable);
    const DataRow* row = FindTableRow(kAnimationSetTable, static_cast<uint32_t>(animationSetRowId));
    if (table == nullptr || row == nullptr) {
        return false;
    }
    const DataRowList features = row->GetList(20, 4, *table);
    for (uint32_t i = 0; i < features.count; ++i) {
        if (features.WordAt(i) == featureId) {
            return true;
        }
    }
    return false;
}

// Feature kind 2: the rig set of the animation set row (+44) with its part records.
void AddRigSetFeature(const CharacterFileSet& set, CharacterAnimationBinding& binding)
{
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    const DataRow* row = set.animationSetRowId > 0
                             ? FindTableRow(kAnimationSetTable, static_cast<uint32_t>(set.animationSetRowId))
                             : nullptr;
    const uint32_t rigSet = RecordValue<uint32_t>(row, 44);
    const void* records[CharacterRigSet::kRecords];
    if (physics != nullptr && rigSet != 0 && binding.IsFeatureAllowed(2) && CharacterRigSet::Read(rigSet, records)) {
        physics->AddFeatureData(2, records);
    }
}

// Binds the loaded members of the pack at `path` to the physics character by name; with
// `extension` only the members of that extension.
void BindPackMembers(PhysicsCharacter& physics, const char* path, const char* extension)
{
    Resource* pack = FindLoaded(path);
    if (pack == nullptr) {
        return;
    }
    uint32_t count = 0;
    Resource* const* members = pack->GetDependents(&count);
    for (uint32_t i = 0; members != nullptr && i < count; ++i) {
        Resource* member = members[i];
        if (member == nullptr || !IsLoaded(member)) {
            continue;
        }
        const char* memberExtension = member->GetExtension();
        if (extension != nullptr && (memberExtension == nullptr || std::strcmp(memberExtension, extension) != 0)) {
            continue;
        }
        physics.BindAnimation(member->GetPath(), member);
    }
    pack->Release();
}

bool IsPlayerControlled(EntityId id)
{
    return g_playerController != nullptr && g_playerController->controlledEntityId == id;
}

}  // namespace animation_component

using namespace animation_component;

AnimationComponent::~AnimationComponent()
{
    delete m_owned;
    if (m_node != nullptr) {
        m_node->Release();
    }
}

bool AnimationComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    const EntityCreateInfo& info = *context.request;
    m_locators = entity->Get<LocatorComponent>();
    // Checked: while the character classes are not bound these types are stand-ins of another
    // class, which must not be read as the real ones.
    m_detailLevel = dynamic_cast<DetailLevelComponent*>(entity->GetComponent(g_componentTypeIndex<DetailLevelComponent>));
    m_body = dynamic_cast<CharacterBodyComponent*>(entity->GetComponent(g_componentTypeIndex<CharacterBodyComponent>));

    SceneNode* node = SceneNodePool::Get() != nullptr ? SceneNodePool::Get()->CreateNode(1) : nullptr;
    if (m_node != nullptr) {
        m_node->Release();
    }
    m_node = node;
    if (node == nullptr) {
        return false;
    }
    if (entity->GetSceneNode() != nullptr) {
        node->SetParentKeepWorld(entity->GetSceneNode());
    }

    uint32_t originId = info.originId;
    const CharacterComponent* character = entity->GetCharacterComponent();
    if (originId == kSourceEntityOriginId) {
        Entity* source = g_entityManager != nullptr ? g_entityManager->FindEntity(info.sourceEntityId) : nullptr;
        if (source == nullptr || source->IsBeingRemoved()) {
            return false;
        }
        originId = source->GetOriginId();
        character = source->GetCharacterComponent();
    }
    m_key = CharacterResourceKey{originId, info.resourceVariant,
                                 static_cast<uint8_t>((info.creationFlags & kCreateUseOptionVariant) != 0 ? 1 : 0)};
    const bool option = m_key.option != 0;

    bool bound = false;
    if (character != nullptr) {
        const uint32_t* key = character->progressKey;
        if (key[0] != 0 || key[1] != 0 || key[2] != 0 || key[3] != 0) {
            uint32_t weaponA = 0;
            uint32_t weaponB = 0;
            if (OriginKind(originId) == 1) {
                const DataRow* row = FindTableRow(26, OriginRowId(originId));
                weaponA = RecordValue<uint32_t>(row, 20);
                weaponB = RecordValue<uint32_t>(row, 24);
            }
            const CharacterResourceLoader loader = CharacterResourceLoader::FromCharacter(key[0], key[1], key[2], key[3]);
            if (loader.variantRow != nullptr) {
                CharacterFileSet set;
                set.Clear();
                if (loader.RequestWeaponTimelines(weaponA, weaponB, static_cast<int32_t>(m_key.timelineSetOverride),
                                                  !option, &set)) {
                    if (!BindCharacterResources(*entity, set, info)) {
                        return false;
                    }
                    bound = true;
                }
            }
        }
    }
    if (!bound && OriginKind(originId) == 9) {
        if (const auto* progress = entity->Get<ProgressStateComponent>()) {
            const uint32_t* key = progress->progressKey;
            const CharacterResourceLoader loader = CharacterResourceLoader::FromCharacter(key[0], key[1], key[2], key[3]);
            if ((key[0] != 0 || key[1] != 0 || key[2] != 0 || key[3] != 0) && loader.variantRow != nullptr) {
                CharacterFileSet set;
                set.Clear();
                if (loader.RequestModelFiles(false, false, 0, &set)) {
                    if (!BindCharacterResources(*entity, set, info)) {
                        return false;
                    }
                    bound = true;
                }
            }
        }
    }
    if (!bound) {
        const CharacterFileSet* cached = g_characterLoaderCache != nullptr ? g_characterLoaderCache->Find(m_key, true) : nullptr;
        CharacterFileSet built;
        if (cached == nullptr) {
            built.Clear();
            const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId(originId);
            if (!loader.RequestModelFiles(true, false, static_cast<int32_t>(m_key.timelineSetOverride), &built)) {
                return false;
            }
            cached = &built;
        }
        if (!BindCharacterResources(*entity, *cached, info)) {
            return false;
        }
    }
    m_eventTarget = entity;
    const DataRow* variant = FindEntityVariantRow(*entity);
    if (variant != nullptr && variant->GetData() != nullptr) {
        m_modeWord = RecordValue<int32_t>(variant, 172);
        flags = RecordValue<uint8_t>(variant, 182) != 0 ? (flags | kReadContactValues) : (flags & ~kReadContactValues);
    }
    if (m_body != nullptr) {
        m_body->AddListener(this);
    }
    return true;
}

void AnimationComponent::AdoptBinding(CharacterAnimationBinding* binding)
{
    if (binding != m_owned) {
        delete m_owned;
    }
    m_owned = binding;
    m_active = binding;
    m_player.binding = binding;
}

bool AnimationComponent::BindCharacterResources(Entity& entity, const CharacterFileSet& set, const EntityCreateInfo& info)
{
    if (entity.Get<ModelComponent>() == nullptr) {
        return false;
    }
    // A binding prepared ahead of the entity is taken as it is: its attachment is done.
    std::unique_ptr<CharacterAnimationBinding> prepared;
    if (TakeCharacterPreparation(info.creationRequestId, &prepared) && prepared != nullptr) {
        AdoptBinding(prepared.release());
    } else {
        auto* binding = new CharacterAnimationBinding();
        AdoptBinding(binding);
        if (!AttachFaceAndHead(set, info, *binding)) {
            return false;
        }
    }
    if (!BindFrom(entity, set, info)) {
        return false;
    }
    NotifyCharacterPreparationBuilt(info.creationRequestId);
    return true;
}

bool AnimationComponent::BindFrom(Entity& entity, const CharacterFileSet& set, const EntityCreateInfo& info)
{
    CharacterAnimationBinding& binding = *m_active;
    if (CharacterFileSet::IsEmpty(set.bodySkeletonPath)) {
        return false;
    }
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    if ((binding.flags & CharacterAnimationBinding::kFlagFailed) == 0) {
        // Every named model must have loaded, or the character gets no model instance at all.
        Resource* models[CharacterFileSet::kModelSlots] = {};
        bool allLoaded = true;
        for (uint32_t slot = 0; slot < CharacterFileSet::kModelSlots; ++slot) {
            if (!CharacterFileSet::IsEmpty(set.modelPath[slot])) {
                models[slot] = FindLoaded(set.modelPath[slot]);
                allLoaded = allLoaded && models[slot] != nullptr;
            }
        }
        for (uint32_t slot = 0; slot < CharacterFileSet::kModelSlots; ++slot) {
            if (allLoaded) {
                binding.models[slot] = models[slot];
            } else if (models[slot] != nullptr) {
                models[slot]->Release();
            }
        }
        if (allLoaded) {
            MakeModelInstances(entity, binding, info.creationRequestId);
        }
    }
    if (binding.poseResetPending != 0) {
        if (physics != nullptr) {
            physics->ResetPose(0xFFFFFFFFu);
        }
        binding.poseResetPending = 0;
    }
    if (physics != nullptr) {
        for (uint32_t i = 0; i < CharacterFileSet::kAnimationEntries; ++i) {
            if (Resource* entry = FindLoaded(set.animationEntryPath[i])) {
                physics->SetAnimationEntry(static_cast<uint32_t>(set.animationEntryId[i]), entry);
                entry->Release();
            }
        }
        for (uint32_t i = 0; i < CharacterFileSet::kLevelOfDetailFiles; ++i) {
            if (Resource* level = FindLoaded(set.levelOfDetailPath[i])) {
                physics->SetLodData(static_cast<int32_t>(i + 1), level);
                level->Release();
            }
        }
    }
    BindLocators(set);
    if (ModelComponent* models = entity.Get<ModelComponent>()) {
        for (const RenderModelComponent* instance : binding.instances) {
            models->AddModelLocators(instance, &binding);
        }
    }
    BindMapTimelines(entity, set, binding);

    const bool option = (info.creationFlags & kCreateUseOptionVariant) != 0;
    const DataRow* timelineSetA = set.timelineSetRow[0] > 0
                                      ? FindTableRow(kTimelineSetTable, static_cast<uint32_t>(set.timelineSetRow[0]))
                                      : nullptr;
    uint32_t timelineId = info.startTimelineId;
    if (timelineId == 0 && !option) {
        timelineId = RecordValue<uint32_t>(timelineSetA, 8);
    }
    m_player.Setup(&entity, timelineId, option);

    binding.entity = &entity;
    binding.attachedObjects = entity.Get<AttachedObjectComponent>();
    binding.characterNumber = set.skeletonCharacterNumber;
    binding.faceNumber = set.faceNumber;
    binding.headNumber = set.headNumber;
    const DataRow* animationSet = set.animationSetRowId > 0
                                      ? FindTableRow(kAnimationSetTable, static_cast<uint32_t>(set.animationSetRowId))
                                      : nullptr;
    if (RecordValue<uint8_t>(animationSet, 94) != 0) {
        binding.flags |= CharacterAnimationBinding::kFlagSetFlag;
    }
    binding.SyncWorldTransform(true);
    if (!option) {
        BindVariantEffects(set);
    }

    uint32_t startTimeline = RecordValue<uint32_t>(timelineSetA, 4);
    if (startTimeline == 0) {
        startTimeline = RecordValue<uint32_t>(set.variantRow, 32);
    }
    if (startTimeline != 0) {
        m_player.Play(startTimeline, 0);
    }
    return true;
}

void AnimationComponent::MakeModelInstances(Entity& entity, CharacterAnimationBinding& binding, uint32_t requestId)
{
    // The render part each model slot draws as (render flag bits 1 to 3).
    static constexpr uint32_t kRenderPartOfSlot[CharacterFileSet::kModelSlots] = {2, 4, 8, 6};
    static constexpr uint32_t kRenderPartBits = 0xE;
    ModelComponent* models = entity.Get<ModelComponent>();
    for (uint32_t slot = 0; models != nullptr && slot < CharacterFileSet::kModelSlots; ++slot) {
        Resource* resource = binding.models[slot];
        if (resource == nullptr || !IsKindOf(&ModelResource::s_runtimeType, resource)) {
            continue;
        }
        const auto* modelResource = static_cast<const ModelResource*>(resource);
        RenderModelComponent* model = AdoptPreparedModel(*models, requestId, slot, modelResource, m_node);
        if (model == nullptr) {
            model = models->CreateModel(modelResource, m_node, false);
        }
        if (model == nullptr) {
            continue;
        }
        model->slot = static_cast<int32_t>(slot);
        if (RenderObject* object = model->GetRenderObject()) {
            object->SetRenderFlags((object->GetRenderFlags() & ~kRenderPartBits) | kRenderPartOfSlot[slot]);
        }
        binding.instances[slot] = model;
    }
}

void AnimationComponent::BindVariantEffects(const CharacterFileSet& set)
{
    const DataTable* variants = FindUsableTable(kVariantTable);
    if (set.variantRow == nullptr || variants == nullptr) {
        return;
    }
    const DataRowList names = set.variantRow->GetList(124, 4, *variants);
    if (names.count == 0) {
        return;
    }
    // An empty or unloadable name leaves its entry empty; the positions stay those of the list.
    std::vector<Resource*> effects(names.count, nullptr);
    for (uint32_t i = 0; i < names.count; ++i) {
        const char* name = names.TextAt(i, *variants);
        if (name != nullptr && !CharacterFileSet::IsEmpty(name) && g_resourceCache != nullptr) {
            effects[i] = g_resourceCache->FindOrLoad(name);
        }
    }
    m_player.SetEffectResources(effects.data(), names.count);
    for (Resource* effect : effects) {
        if (effect != nullptr) {
            effect->Release();
        }
    }
}

void AnimationComponent::BindLocators(const CharacterFileSet& set)
{
    const DataTable* variants = FindUsableTable(kVariantTable);
    if (set.variantRow == nullptr || variants == nullptr) {
        return;
    }
    const DataRowList files = set.variantRow->GetList(16, 4, *variants);
    const uint32_t count = files.count < kMaxLocatorFiles ? files.count : kMaxLocatorFiles;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = files.TextAt(i, *variants);
        Resource* file = name != nullptr ? FindLoaded(name) : nullptr;
        if (file == nullptr) {
            continue;
        }
        LocatorComponent* locators = m_locators;
        const LocatorSkeletonSource* source = m_active;
        m_boundLocators += ForEachLocatorRecord(file->GetData(), file->GetDataSize(), [locators, source](const LocatorFileRecord& r) {
            if (locators != nullptr) {
                locators->GetSet().Add(static_cast<int32_t>(r.id), source, r.name,
                                       Vector3{r.position[0], r.position[1], r.position[2]},
                                       Vector3{r.rotation[0], r.rotation[1], r.rotation[2]});
            }
        });
        file->Release();
    }
}

void AnimationComponent::BindMapTimelines(const Entity& entity, const CharacterFileSet& set,
                                          CharacterAnimationBinding& binding)
{
    const TimelineIdListRegistry* registry = g_timelineIdListRegistry;
    const TimelineIdListRegistry::MapEntry* entry = registry != nullptr ? registry->FindMapEntry(entity.GetWorldIndex()) : nullptr;
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    if (entry == nullptr || physics == nullptr || g_resourceCache == nullptr) {
        return;
    }
    const uint16_t character = set.skeletonCharacterNumber;
    const int32_t candidates[4] = {set.timelineSetRow[0], set.timelineSetRow[1], RecordValue<int32_t>(set.variantRow, 36),
                                   RecordValue<int32_t>(set.variantRow, 148)};
    uint16_t chosen = 0;
    for (int32_t row : candidates) {
        const uint16_t number = CharacterResourceLoader::TimelineSetNumber(row);
        if (number != 0 && entry->Lists(character, number)) {
            chosen = number;
            break;
        }
    }
    char path[128];
    if (chosen == 0 || FormatString(path, sizeof(path), "chara/map/timeline/m%06u/s%04u/timeline_c%04u.aml", entry->mapNumber,
                                    entry->sectionNumber, character) >= static_cast<int32_t>(sizeof(path))) {
        return;
    }
    Resource* list = g_resourceCache->Find(path);
    if (list == nullptr) {
        return;
    }
    if (IsLoaded(list)) {
        const uint32_t count = CountTimelineListNames(list->GetData(), list->GetDataSize());
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = GetTimelineListName(list->GetData(), list->GetDataSize(), i);
            Resource* animation = name != nullptr && name[0] != '\0' ? g_resourceCache->Find(name) : nullptr;
            if (animation == nullptr) {
                continue;
            }
            if (IsLoaded(animation)) {
                physics->BindAnimation(name, animation);
            }
            animation->Release();
        }
    }
    list->Release();
}

void AnimationComponent::ComputeFeatureMask(const EntityCreateInfo& info, CharacterAnimationBinding& binding)
{
    if (OriginKind(info.originId) != 2 || info.variationId == 0 ||
        RecordValue<uint8_t>(FindTableRow(kFeatureProfileTable, info.variationId), 8) == 0) {
        return;
    }
    binding.featureMask = 0;
    const DataRow* object = FindTableRow(kObjectTable, OriginRowId(info.originId));
    const DataRow* variant =
        FindTableRowByPair(kVariantTable, RecordValue<uint32_t>(object, 8), RecordValue<uint32_t>(object, 12));
    int32_t profile = RecordValue<int32_t>(variant, 152);
    if (profile == 0) {
        profile = kDefaultFeatureProfile;
    }
    // A missing profile row reads as zeros: feature id 0, kind 0.
    const DataRow* features = FindTableRow(kFeatureListTable, static_cast<uint32_t>(profile));
    for (uint32_t i = 0; i < kFeatureListEntries; ++i) {
        const int32_t featureId = RecordValue<int32_t>(features, 4 + 4 * i);
        for (uint32_t kind = 0; kind < std::size(kFeatureIdOfKind); ++kind) {
            if (kFeatureIdOfKind[kind] == featureId) {
                binding.featureMask = static_cast<uint16_t>(binding.featureMask | (1u << kind));
                break;
            }
        }
    }
}

void AnimationComponent::BindAnimationPacks(const CharacterFileSet& set, CharacterAnimationBinding& binding)
{
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    if (physics == nullptr) {
        return;
    }
    for (uint32_t slot = 0; slot < 2; ++slot) {
        BindPackMembers(*physics, set.commonTimelinePackPath[slot], "anmb");
        BindPackMembers(*physics, set.weaponTimelinePackPath[slot], "anmb");
    }
    BindPackMembers(*physics, set.faceAnimationPackPath, nullptr);
    BindPackMembers(*physics, set.headAnimationPackPath, nullptr);
}

bool AnimationComponent::AttachFaceAndHead(const CharacterFileSet& set, const EntityCreateInfo& info,
                                           CharacterAnimationBinding& binding)
{
    ComputeFeatureMask(info, binding);
    const char* paths[3] = {set.bodySkeletonPath, set.faceSkeletonPath, set.headSkeletonPath};
    const char* attachNodes[3] = {nullptr, "n_faceattach", "n_headattach"};
    SkeletonAttachEntry entries[3];
    Resource* held[3] = {};
    uint32_t count = 0;
    bool failed = false;
    for (uint32_t i = 0; i < 3; ++i) {
        if (CharacterFileSet::IsEmpty(paths[i])) {
            continue;
        }
        // A named skeleton that has not loaded (or is still loading) fails the binding rather
        // than give a character without its face or head.
        Resource* skeleton = g_resourceCache != nullptr ? g_resourceCache->Find(paths[i]) : nullptr;
        if (!IsLoaded(skeleton)) {
            if (skeleton != nullptr) {
                skeleton->Release();
            }
            failed = true;
            break;
        }
        held[count] = skeleton;
        entries[count] = SkeletonAttachEntry{(binding.flags & CharacterAnimationBinding::kFlagDisabled) != 0 ? nullptr : attachNodes[i],
                                             skeleton->GetPath(), skeleton, i == 0};
        ++count;
    }
    PhysicsCharacter* physics = binding.GetPhysicsCharacter();
    if (!failed && physics != nullptr && !physics->SetSkeletons(entries, count)) {
        failed = true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        held[i]->Release();
    }
    if (failed) {
        binding.flags |= CharacterAnimationBinding::kFlagFailed;
        return false;
    }
    AddFeatureFile(binding, 8, set.faceExpressionPath);
    if ((binding.flags & CharacterAnimationBinding::kFlagDisabled) != 0) {
        return true;
    }
    binding.poseResetPending = 1;
    AddFeatureFile(binding, 0, set.featurePath[CharacterFileSet::kController]);
    AddFeatureFile(binding, 1, set.featurePath[CharacterFileSet::kRig]);
    AddRigSetFeature(set, binding);
    for (const CharacterFileSet::Path& kdib : set.kdibPath) {
        AddFeatureFile(binding, 3, kdib);
    }
    AddFeatureFile(binding, 6, set.featurePath[CharacterFileSet::kSubController]);
    AddFeatureFile(binding, 4, set.featurePath[CharacterFileSet::kSecondaryMotion]);
    AddFeatureFile(binding, 7, set.featurePath[CharacterFileSet::kTargetTracking]);
    AddFeatureFile(binding, 9, set.featurePath[CharacterFileSet::kHitReaction]);
    AddFeatureFile(binding, 10, set.featurePath[CharacterFileSet::kEye]);
    AddFeatureFile(binding, 11, set.featurePath[CharacterFileSet::kBody]);
    AddFeatureFile(binding, 14, set.featurePath[CharacterFileSet::kRide]);
    AddFeatureFile(binding, 12, set.featurePath[CharacterFileSet::kDglk]);
    // Feature id 40 enables kind 13, which needs no file.
    constexpr uint32_t kPaddFeatureId = 40;
    if (physics != nullptr && binding.IsFeatureAllowed(13) && AnimationSetHasFeature(set.animationSetRowId, kPaddFeatureId)) {
        physics->AddFeatureData(13, nullptr);
    }
    if (physics != nullptr) {
        physics->FinishFeatures();
    }
    BindAnimationPacks(set, binding);
    return true;
}

bool AnimationComponent::PrepareCharacterBinding(const CharacterResourceKey& key, const EntityCreateInfo& info,
                                                 CharacterAnimationBinding& binding)
{
    const CharacterFileSet* cached = g_characterLoaderCache != nullptr ? g_characterLoaderCache->Find(key, true) : nullptr;
    CharacterFileSet built;
    if (cached == nullptr) {
        built.Clear();
        const CharacterResourceLoader loader = CharacterResourceLoader::FromOriginId(key.originId);
        if (!loader.RequestModelFiles(true, false, static_cast<int32_t>(key.timelineSetOverride), &built)) {
            return false;
        }
        cached = &built;
    }
    return AttachFaceAndHead(*cached, info, binding);
}

void AnimationComponent::OnBodyEvent(CharacterBodyComponent&, uint32_t reason)
{
    if (hold != 0 && reason != kImmediate) {
        return;
    }
    if (reason == kImmediate) {
        flags |= kPoseResetRequested | kFullPoseReset;
    } else {
        flags = (flags & ~kFullPoseReset) | kPoseResetRequested;
    }
}

void AnimationComponent::Detach()
{
    if (m_body != nullptr) {
        m_body->RemoveListener(this);
    }
    if (m_active != nullptr) {
        m_player.Stop();
        if (PhysicsCharacter* physics = m_active->GetPhysicsCharacter()) {
            physics->ReleaseQueuedHandles();
        }
        m_active->ReleasePhysicsCharacter();
        for (Resource*& model : m_active->models) {
            if (model != nullptr) {
                model->Release();
                model = nullptr;
            }
        }
        m_active->entity = nullptr;
        m_active->attachedObjects = nullptr;
    }
}

void AnimationComponent::Shutdown(Entity*)
{
    if (m_node != nullptr) {
        m_node->Release();
        m_node = nullptr;
    }
    m_key = CharacterResourceKey{};
    m_eventTarget = nullptr;
}
