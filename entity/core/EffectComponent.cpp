#include "entity/core/EffectComponent.h"

#include <algorithm>
#include <cstring>

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "platform/scene/SceneNode.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"
#include "vfx/EffectPresetSystem.h"
#include "vfx/EffectPresetTable.h"
#include "vfx/EffectRequest.h"
#include "render/RenderModelComponent.h"

namespace effect_component {

constexpr uint32_t kHiddenCondition = 2;
// State bits that never hide effects.
constexpr uint32_t kIgnoredStateBits = (1u << 1) | (1u << 2) | (1u << 9);

bool IsLive(const EffectInstance* instance)
{
    return instance != nullptr && ((instance->flags & EffectInstance::kStartPending) != 0 || instance->IsPlaying());
}

EffectComponent::EntityHooks g_effectEntityHooks;

void SetInstanceHidden(EffectInstance* instance, bool hidden)
{
    if (instance != nullptr) {
        instance->SetVisibilityFlag(kHiddenCondition, !hidden);
    }
}

// Stop now, or switch emitter group 0 off so the effect dies out (its sound fading with it).
void StopFollowing(EffectInstance& instance, bool immediate)
{
    if (immediate) {
        instance.Stop();
    } else {
        const uint32_t group = 0;
        instance.DisableGroups(&group, 1);
    }
}

Resource* LoadByPath(const char* path)
{
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr || path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    return resources->Load(path, HashResourcePath(path), false);
}

}  // namespace effect_component

using namespace effect_component;

void EffectComponent::SetEntityHooks(const EntityHooks& hooks)
{
    g_effectEntityHooks = hooks;
}

EffectComponent::~EffectComponent()
{
    Shutdown(nullptr);
}

const EffectPresetEntry* EffectComponent::FindPreset(int32_t presetId) const
{
    if (m_table != nullptr) {
        if (const EffectPresetEntry* entry = m_table->FindEntry(presetId)) {
            return entry;
        }
    }
    EffectPresetTable* global = g_effectPresetSystem != nullptr ? g_effectPresetSystem->GetGlobalTable() : nullptr;
    return global != nullptr ? global->FindEntry(presetId) : nullptr;
}

EffectInstance* EffectComponent::PlayEntry(const EffectPresetEntry& entry)
{
    EffectRequest request;
    if (!request.LoadResource(entry.effectPath)) {
        return nullptr;
    }
    request.LoadSecondResource(entry.soundPath);
    request.flag = (entry.flags & EffectPresetEntry::kEffectFlag) != 0 ? 1 : 0;
    request.extra = 1;
    return StartEffectFromRequest(request);
}

EffectInstance* EffectComponent::PlayPreset(int32_t presetId)
{
    const EffectPresetEntry* entry = FindPreset(presetId);
    return entry != nullptr ? PlayEntry(*entry) : nullptr;
}

EffectInstance* EffectComponent::PlayEffect(int32_t presetId, uint32_t followData)
{
    const EffectPresetEntry* entry = FindPreset(presetId);
    if (entry == nullptr) {
        return nullptr;
    }
    return PlayEffectByPath(entry->effectPath, entry->soundPath, -1.0f, followData,
                            (entry->flags & EffectPresetEntry::kEffectFlag) != 0 ? 1 : 0);
}

EffectInstance* EffectComponent::PlayEffectByPath(const char* path, const char* secondPath, float value,
                                                  uint32_t followData, uint8_t flag)
{
    Resource* resource = LoadByPath(path);
    if (resource == nullptr) {
        return nullptr;
    }
    Resource* second = LoadByPath(secondPath);
    EffectInstance* instance = StartEffectInstance(resource, second, value, followData, flag);
    if (second != nullptr) {
        second->Release();
    }
    resource->Release();
    return instance;
}

EffectInstance* EffectComponent::StartEffectInstance(Resource* resource, Resource* second, float value,
                                                     uint32_t followData, uint8_t flag)
{
    EffectSpawnParameters spawn;
    spawn.resource = resource;
    spawn.secondResource = second;
    spawn.value = value;
    spawn.flag = flag;
    FillModelInstances(&spawn);
    return Spawn(spawn, followData);
}

EffectInstance* EffectComponent::StartEffectFromRequest(const EffectRequest& request)
{
    EffectSpawnParameters spawn;
    spawn.resource = request.GetResource();
    spawn.secondResource = request.GetSecondResource();
    spawn.value = request.value;
    spawn.flag = request.flag;
    spawn.fromRequest = 1;
    spawn.extra = request.extra;
    if (request.modelInstance != nullptr) {
        spawn.modelInstances[0] = request.modelInstance;
    } else {
        FillModelInstances(&spawn);
    }
    return Spawn(spawn, request.followData);
}

void EffectComponent::FillModelInstances(EffectSpawnParameters* spawn) const
{
    const Entity* entity = GetEntity();
    const ModelComponent* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    if (model == nullptr) {
        return;
    }
    // The character's body, face, head and option models (slots 0 to 3) give their instances.
    for (const RenderModelComponent* part : model->GetModels()) {
        if (part->slot >= 0 && part->slot < 4 && part->GetInstance() != nullptr) {
            spawn->modelInstances[part->slot] = part->GetInstance();
        }
    }
}

EffectInstance* EffectComponent::Spawn(EffectSpawnParameters& spawn, uint32_t followData)
{
    (void)followData;  // the follow record's data reaches the effect runtime once it reads it
    Entity* entity = GetEntity();
    if (g_effectManager == nullptr || entity == nullptr) {
        return nullptr;
    }
    spawn.entityId = entity->GetId();
    spawn.subKind = static_cast<uint8_t>(entity->GetCategory());
    EffectInstance* instance = g_effectManager->CreateInstance(spawn.subKind, spawn.resource, spawn, true);
    if (instance == nullptr) {
        return nullptr;
    }
    if (instance->HasTargetSlots()) {
        instance->SetFollowEntity(entity->GetId(), 3);
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    instance->SetAttachment(position);
    if (const SceneNode* node = entity->GetSceneNode()) {
        instance->SetRotation(node->GetRotation());
    }
    if (m_hiddenMask != 0) {
        instance->SetVisibilityFlag(kHiddenCondition, false);
    }
    return instance;
}

EffectInstance* EffectComponent::PlayPresetByFlags(uint64_t mask)
{
    const EffectPresetEntry* entry = m_table != nullptr ? m_table->FindListedEntry(mask) : nullptr;
    if (entry == nullptr && g_effectPresetSystem != nullptr && g_effectPresetSystem->GetGlobalTable() != nullptr) {
        entry = g_effectPresetSystem->GetGlobalTable()->FindListedEntry(mask);
    }
    return entry != nullptr ? PlayEntry(*entry) : nullptr;
}

bool EffectComponent::LoadEffectTable(const char* path)
{
    Resource* file = LoadByPath(path);
    EffectPresetResource* presets = EffectPresetResource::FromFile(file);
    if (file != nullptr) {
        file->Release();
    }
    if (presets == nullptr) {
        return false;
    }
    const bool added = LoadEffectTable(presets);
    presets->Release();
    return added;
}

void EffectComponent::AddSetResource(Resource* resource)
{
    if (resource != nullptr) {
        resource->AddRef();
        m_setResources.push_back(resource);
    }
}

bool EffectComponent::LoadEffectTable(EffectPresetResource* resource)
{
    if (m_table == nullptr && g_effectPresetSystem != nullptr) {
        m_table = g_effectPresetSystem->CreateTable();
    }
    return m_table != nullptr && m_table->AddResource(resource);
}

EffectComponent::EffectSet* EffectComponent::FindSet(uint32_t setId)
{
    for (uint32_t i = 0; m_sets != nullptr && i < kSetSlots; ++i) {
        if (m_sets[i].id == setId) {
            return &m_sets[i];
        }
    }
    return nullptr;
}

const EffectComponent::EffectSet* EffectComponent::FindSet(uint32_t setId) const
{
    return const_cast<EffectComponent*>(this)->FindSet(setId);
}

bool EffectComponent::IsEffectSetRunning(uint32_t setId) const
{
    const EffectSet* set = setId != 0 ? FindSet(setId) : nullptr;
    if (set == nullptr) {
        return false;
    }
    for (const EffectInstance* instance : set->entries) {
        if (IsLive(instance)) {
            return true;
        }
    }
    return false;
}

uint32_t EffectComponent::GetEffectSetEntryCount(uint32_t setId) const
{
    const EffectSet* set = setId != 0 ? FindSet(setId) : nullptr;
    uint32_t count = 0;
    for (uint32_t i = 0; set != nullptr && i < kSetEntries; ++i) {
        count += set->entries[i] != nullptr ? 1 : 0;
    }
    return count;
}

void EffectComponent::StartEffectSet(uint32_t setId, bool onlyIfIdle)
{
    if (setId == 0) {
        return;
    }
    if (m_sets == nullptr) {
        m_sets = new EffectSet[kSetSlots];
    }
    if (onlyIfIdle && IsEffectSetRunning(setId)) {
        return;
    }
    EffectSet* set = FindSet(setId);
    if (set == nullptr) {
        set = FindSet(0);
        if (set == nullptr) {
            return;
        }
        set->id = setId;
    }
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(kEffectSetTable) : nullptr;
    if (table == nullptr || !table->IsUsable()) {
        return;
    }
    const uint32_t rows = table->CountGroupRows(setId);
    for (uint32_t n = 0; n < rows; ++n) {
        const uint32_t presetId = RowWord(table->FindGroupRow(setId, n), 1);
        if (presetId == 0) {
            continue;
        }
        EffectInstance** free = std::find(std::begin(set->entries), std::end(set->entries), nullptr);
        if (free == std::end(set->entries)) {
            break;
        }
        EffectInstance* instance = PlayPreset(static_cast<int32_t>(presetId));
        if (instance == nullptr) {
            continue;
        }
        instance->Start(0);
        if (AreSetsHidden()) {
            instance->SetVisibilityFlag(kHiddenCondition, false);
        }
        *free = instance;
    }
}

void EffectComponent::StopEffectSet(uint32_t setId)
{
    EffectSet* set = setId != 0 ? FindSet(setId) : nullptr;
    for (uint32_t i = 0; set != nullptr && i < kSetEntries; ++i) {
        if (IsLive(set->entries[i])) {
            set->entries[i]->Stop();
        }
    }
}

void EffectComponent::StopAllEffectSets()
{
    for (uint32_t i = 0; m_sets != nullptr && i < kSetSlots; ++i) {
        StopEffectSet(m_sets[i].id);
    }
}

void EffectComponent::SetEffectSetGroups(uint32_t setId, uint32_t group)
{
    EffectSet* set = setId != 0 ? FindSet(setId) : nullptr;
    for (uint32_t i = 0; set != nullptr && i < kSetEntries; ++i) {
        if (set->entries[i] != nullptr) {
            set->entries[i]->DisableGroups(&group, 1);
        }
    }
}

bool EffectComponent::InAnySet(const EffectInstance* instance) const
{
    for (uint32_t s = 0; m_sets != nullptr && s < kSetSlots; ++s) {
        if (std::find(std::begin(m_sets[s].entries), std::end(m_sets[s].entries), instance) !=
            std::end(m_sets[s].entries)) {
            return true;
        }
    }
    return false;
}

void EffectComponent::StopAllEffects(bool immediate)
{
    const Entity* entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    const uint32_t self = entity->GetId();
    if (g_effectManager != nullptr) {
        // The live list may change while instances stop; walk a held copy.
        std::vector<EffectInstance*> live = g_effectManager->GetLiveInstances();
        for (EffectInstance* instance : live) {
            instance->AddRef();
        }
        for (EffectInstance* instance : live) {
            if (instance->GetFollowedEntity() == self && !InAnySet(instance) &&
                (instance->flags & EffectInstance::kSurvivesStopAll) == 0) {
                StopFollowing(*instance, immediate);
            }
            instance->Release();
        }
    }
    // Followers of this entity were stopped above; a follower that follows another entity is
    // stopped here. Every such follower is stopped, wherever it stands in the list.
    std::vector<EffectInstance*> followers;
    followers.reserve(m_followers.size());
    for (const Follower& follower : m_followers) {
        follower.instance->AddRef();
        followers.push_back(follower.instance);
    }
    for (EffectInstance* instance : followers) {
        if (!InAnySet(instance) && instance->GetFollowedEntity() != self &&
            (instance->flags & EffectInstance::kSurvivesStopAll) == 0) {
            StopFollowing(*instance, immediate);
        }
        instance->Release();
    }
}

uint32_t EffectComponent::HashName(const char* name)
{
    uint32_t hash = 0x811c9dc5u;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        hash *= 16777619u;
        hash ^= static_cast<uint8_t>(*c);
    }
    return hash;
}

bool EffectComponent::KeepNamedEffect(const char* name, EffectInstance* instance, uint8_t groupOff, uint8_t group)
{
    const uint32_t hash = HashName(name);
    for (const KeptEntry& entry : m_kept) {
        if (entry.hash == hash) {
            return false;
        }
    }
    if (instance != nullptr) {
        instance->AddRef();
    }
    m_kept.push_back({hash, 1, groupOff, group, instance});
    return true;
}

EffectInstance* EffectComponent::TakeNamedEffect(const char* name)
{
    const uint32_t hash = HashName(name);
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->hash == hash) {
            EffectInstance* instance = it->instance;
            m_kept.erase(it);
            return instance;
        }
    }
    return nullptr;
}

void EffectComponent::SweepKeptEffects(bool keepFresh)
{
    for (size_t i = 0; i < m_kept.size();) {
        KeptEntry& entry = m_kept[i];
        const bool wasFresh = entry.fresh != 0;
        entry.fresh = 0;
        if (keepFresh && wasFresh) {
            ++i;
            continue;
        }
        if (EffectInstance* instance = entry.instance) {
            if (entry.groupOff != 0) {
                const uint32_t group = entry.group;
                instance->DisableGroups(&group, 1);
            } else {
                instance->Stop();
            }
            instance->flags &= ~EffectInstance::kHeldByClip;
            instance->Release();
        }
        m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void EffectComponent::GiveCharacterColour(EffectInstance& instance) const
{
    const Entity* entity = GetEntity();
    uint32_t rgba = 0;
    if ((instance.flags & EffectInstance::kOwnColour) == 0 && entity != nullptr &&
        g_effectEntityHooks.characterColour != nullptr && g_effectEntityHooks.characterColour(*entity, &rgba)) {
        instance.SetColor(rgba);
    }
}

void EffectComponent::BindToLocatorsCallback(void* context, EffectComponent& component, EffectInstance& instance)
{
    (void)context;
    component.BindToLocators(instance);
}

void EffectComponent::BindToLocators(EffectInstance& instance)
{
    Entity* entity = GetEntity();
    LocatorComponent* locators = m_locators;
    if (locators == nullptr && entity != nullptr) {
        locators = entity->Get<LocatorComponent>();
    }
    if (locators == nullptr) {
        return;
    }
    GiveCharacterColour(instance);
    for (uint32_t i = 0; i < instance.GetTargetParameterCount(); ++i) {
        const EffectInstance::TargetParameter& parameter = *instance.GetTargetParameter(i);
        if (parameter.kind != 0) {
            continue;
        }
        const int32_t locatorId = instance.RemapTargetId(parameter.locatorId);
        if ((locatorId == 0 || locatorId == 1) && std::strcmp(parameter.name, "TargetNumber") == 0) {
            continue;
        }
        Matrix44 transform;
        if (!locators->GetLocatorTransform(locatorId, &transform)) {
            continue;
        }
        if (parameter.hasLocal) {
            Matrix44::MultiplyAffineInto(&transform, parameter.local, transform);
        }
        instance.SetTargetTransform(i, transform, entity->GetSceneNode());
    }
    if (g_effectEntityHooks.animationPose != nullptr) {
        if (const void* pose = g_effectEntityHooks.animationPose(*entity)) {
            instance.SetPose(pose);
        }
    }
}

void EffectComponent::AddFollower(EffectInstance* instance, FollowerCallback callback, void* context)
{
    if (instance == nullptr) {
        return;
    }
    GiveCharacterColour(*instance);
    if (callback == nullptr) {
        callback = &EffectComponent::BindToLocatorsCallback;
        context = this;
    }
    instance->AddRef();
    m_followers.push_back({callback, context, instance});
    if (callback != nullptr) {
        callback(context, *this, *instance);
    }
}

void EffectComponent::AddOwnedEffect(EffectInstance* instance)
{
    if (instance != nullptr) {
        instance->AddRef();
        m_owned.push_back(instance);
    }
}

void EffectComponent::RemoveOwnedEffect(EffectInstance* instance)
{
    auto it = std::find(m_owned.begin(), m_owned.end(), instance);
    if (it != m_owned.end()) {
        m_owned.erase(it);
        instance->Release();
    }
}

void EffectComponent::UpdateFollowersPhase()
{
    for (size_t i = 0; i < m_followers.size();) {
        if (!IsLive(m_followers[i].instance)) {
            m_followers[i].instance->Release();
            m_followers.erase(m_followers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    for (const Follower& follower : m_followers) {
        if (follower.callback != nullptr) {
            follower.callback(follower.context, *this, *follower.instance);
        }
    }
}

void EffectComponent::UpdateEffectSetsPhase()
{
    if (m_sets == nullptr) {
        return;
    }
    for (uint32_t s = 0; s < kSetSlots; ++s) {
        bool any = false;
        for (EffectInstance*& instance : m_sets[s].entries) {
            if (instance != nullptr && !IsLive(instance)) {
                instance->Release();
                instance = nullptr;
            }
            any = any || instance != nullptr;
        }
        if (!any) {
            m_sets[s].id = 0;
        }
    }
    const Entity* entity = GetEntity();
    const FadeComponent* fade = entity != nullptr ? entity->Get<FadeComponent>() : nullptr;
    const bool visible = (fade == nullptr || !fade->IsHidden()) && entity != nullptr &&
                         !entity->HasFlag(kEntityBeingRemoved);
    const bool before = AreSetsHidden();
    m_setHidden[1] = visible ? (m_setHidden[1] & ~1u) : (m_setHidden[1] | 1u);
    if (before != AreSetsHidden()) {
        ApplySetsHidden(AreSetsHidden());
    }
}

void EffectComponent::ApplySetsHidden(bool hidden)
{
    for (uint32_t s = 0; m_sets != nullptr && s < kSetSlots; ++s) {
        for (EffectInstance* instance : m_sets[s].entries) {
            SetInstanceHidden(instance, hidden);
        }
    }
}

void EffectComponent::ApplyHidden(bool hidden)
{
    for (EffectInstance* instance : m_owned) {
        instance->SetVisibilityFlag(kHiddenCondition, !hidden);
    }
    for (const Follower& follower : m_followers) {
        follower.instance->SetVisibilityFlag(kHiddenCondition, !hidden);
    }
}

void EffectComponent::OnEntityStateBit(const EntityStateChange& change)
{
    if (change.bit >= 12 || ((kIgnoredStateBits >> change.bit) & 1) != 0) {
        return;
    }
    const bool before = m_hiddenMask != 0;
    m_hiddenMask = change.enable == 0 ? (m_hiddenMask | (1u << change.bit)) : (m_hiddenMask & ~(1u << change.bit));
    const bool after = m_hiddenMask != 0;
    if (before != after) {
        ApplyHidden(after);
    }
    if (m_sets != nullptr) {
        const bool setsBefore = AreSetsHidden();
        const uint32_t bit = 1u << change.bit;
        m_setHidden[0] = change.enable == 0 ? (m_setHidden[0] | bit) : (m_setHidden[0] & ~bit);
        if (setsBefore != AreSetsHidden()) {
            ApplySetsHidden(AreSetsHidden());
        }
    }
}

void EffectComponent::Shutdown(Entity* entity)
{
    (void)entity;
    SweepKeptEffects(false);
    if (m_sets != nullptr) {
        for (uint32_t s = 0; s < kSetSlots; ++s) {
            for (EffectInstance*& instance : m_sets[s].entries) {
                if (instance != nullptr) {
                    instance->Stop();
                    instance->Release();
                    instance = nullptr;
                }
            }
        }
        delete[] m_sets;
        m_sets = nullptr;
        m_setHidden[0] = m_setHidden[1] = 0;
    }
    for (Resource* resource : m_setResources) {
        resource->Release();
    }
    m_setResources.clear();
    if (m_table != nullptr) {
        m_table->Release();
        m_table = nullptr;
    }
    for (const Follower& follower : m_followers) {
        follower.instance->ClearFollowEntity();
        follower.instance->Release();
    }
    m_followers.clear();
    for (EffectInstance* instance : m_owned) {
        instance->Release();
    }
    m_owned.clear();
}
