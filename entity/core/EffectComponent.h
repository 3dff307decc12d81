#pragma once
// EffectComponent (type 6): the visual effects of one entity. It starts effects by preset id
// (the entity's own preset table before the global one), by resource path or by effect set (up
// to 8 sets of up to 8 presets from data table 342), binds each new instance to the entity
// (placement, rotation, hidden state) and keeps three lists: followers (effects following the
// entity, called back every frame), owned effects (held until removed) and kept effects (held
// while their owner refreshes them each frame: one not refreshed between two sweeps is stopped by
// the second). It hides the entity's effects while the entity has state bits switched off.
// Made by its pooled manager; main thread, except the three frame phases (one component per call).
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"

class EffectInstance;
class EffectRequest;
struct EffectSpawnParameters;
class LocatorComponent;
class EffectPresetResource;
class EffectPresetTable;
class Resource;
struct EffectPresetEntry;

class EffectComponent final : public TypedComponent<EffectComponent> {
public:
    static constexpr uint32_t kSetSlots = 8;
    static constexpr uint32_t kSetEntries = 8;
    static constexpr uint32_t kEffectSetTable = 342;

    using FollowerCallback = void (*)(void* context, EffectComponent& component, EffectInstance& instance);

    // What the effects ask of the entity's character layer, installed by it: the character's
    // effect colour (packed 8-bit RGBA; false without a character) and the animation pose of
    // the entity (null without one).
    struct EntityHooks {
        bool (*characterColour)(const Entity& entity, uint32_t* rgba) = nullptr;
        const void* (*animationPose)(const Entity& entity) = nullptr;
    };
    static void SetEntityHooks(const EntityHooks& hooks);

    EffectComponent() = default;
    ~EffectComponent() override;

    void Shutdown(Entity* entity) override;
    void OnEntityStateBit(const EntityStateChange& change) override;

    // The preset entry of an id: the entity's table first, then the global one; null when
    // neither has it.
    const EffectPresetEntry* FindPreset(int32_t presetId) const;
    // A playing instance reference (the caller's) or null.
    EffectInstance* PlayEffect(int32_t presetId, uint32_t followData = 0);
    EffectInstance* PlayEffectByPath(const char* path, const char* secondPath, float value, uint32_t followData,
                                     uint8_t flag);
    EffectInstance* StartEffectInstance(Resource* resource, Resource* second, float value, uint32_t followData,
                                        uint8_t flag);
    // The preset's entry (found as by PlayEffect) started through a request: effect sets and
    // attachments play presets this way.
    EffectInstance* PlayPreset(int32_t presetId);
    EffectInstance* PlayPresetByFlags(uint64_t mask);
    EffectInstance* StartEffectFromRequest(const EffectRequest& request);
    // Adds a preset resource to the entity's own table (made on first use); the path form loads
    // the preset file first (false when it cannot be had or has no data yet).
    bool LoadEffectTable(EffectPresetResource* resource);
    bool LoadEffectTable(const char* path);
    // A resource the entity's effect sets keep loaded until shutdown (one reference).
    void AddSetResource(Resource* resource);
    uint32_t GetSetResourceCount() const { return static_cast<uint32_t>(m_setResources.size()); }
    EffectPresetTable* GetEffectTable() const { return m_table; }

    // Effect sets: set id 0 does nothing; with `onlyIfIdle` a running set is left alone.
    void StartEffectSet(uint32_t setId, bool onlyIfIdle);
    void StopEffectSet(uint32_t setId);
    // Stops the running entries of every set (a defeated character's effects end with it).
    void StopAllEffectSets();
    // Switches emitter group `group` off in every live instance of the set.
    void SetEffectSetGroups(uint32_t setId, uint32_t group);
    bool IsEffectSetRunning(uint32_t setId) const;
    uint32_t GetEffectSetEntryCount(uint32_t setId) const;

    // Kept effects by the FNV-1 hash of a name; false when the name is kept already.
    bool KeepNamedEffect(const char* name, EffectInstance* instance, uint8_t groupOff, uint8_t group);
    EffectInstance* TakeNamedEffect(const char* name);
    void SweepKeptEffects(bool keepFresh);
    uint32_t GetKeptCount() const { return static_cast<uint32_t>(m_kept.size()); }
    static uint32_t HashName(const char* name);

    // Without a callback the follower is bound to the entity's locators every frame.
    void AddFollower(EffectInstance* instance, FollowerCallback callback, void* context);
    // Hands each locator-bound target parameter of the instance the transform of its locator
    // (after the parameter's local transform) and the entity's pose.
    void BindToLocators(EffectInstance& instance);
    // Stops (immediate) or lets die out (emitter group 0 off) every effect following this entity
    // that belongs to no effect set and is not marked to survive, and every such follower that
    // follows another entity.
    void StopAllEffects(bool immediate);
    // The locator component the bindings read (the entity's own when none is set).
    void SetLocatorComponent(LocatorComponent* locators) { m_locators = locators; }
    uint32_t GetFollowerCount() const { return static_cast<uint32_t>(m_followers.size()); }
    void AddOwnedEffect(EffectInstance* instance);
    void RemoveOwnedEffect(EffectInstance* instance);

    // Frame phases.
    void UpdateEffectSetsPhase();
    void UpdateFollowersPhase();
    void SweepKeptEffectsPhase() { SweepKeptEffects(true); }

    bool IsHidden() const { return m_hiddenMask != 0; }
    bool AreSetsHidden() const { return (m_setHidden[0] | m_setHidden[1]) != 0; }

private:
    struct Follower {
        FollowerCallback callback;
        void* context;
        EffectInstance* instance;
    };
    struct KeptEntry {
        uint32_t hash;
        uint8_t fresh;
        uint8_t groupOff;
        uint8_t group;
        EffectInstance* instance;
    };
    struct EffectSet {
        uint32_t id = 0;
        EffectInstance* entries[kSetEntries] = {};
    };
    EffectInstance* PlayEntry(const EffectPresetEntry& entry);
    void FillModelInstances(EffectSpawnParameters* spawn) const;
    EffectInstance* Spawn(EffectSpawnParameters& spawn, uint32_t followData);
    EffectSet* FindSet(uint32_t setId);
    const EffectSet* FindSet(uint32_t setId) const;
    void ApplyHidden(bool hidden);
    void ApplySetsHidden(bool hidden);
    bool InAnySet(const EffectInstance* instance) const;
    void GiveCharacterColour(EffectInstance& instance) const;
    static void BindToLocatorsCallback(void* context, EffectComponent& component, EffectInstance& instance);

    std::vector<Follower> m_followers;
    std::vector<EffectInstance*> m_owned;
    std::vector<KeptEntry> m_kept;
    std::vector<Resource*> m_setResources;
    EffectPresetTable* m_table = nullptr;
    LocatorComponent* m_locators = nullptr;
    EffectSet* m_sets = nullptr;
    uint32_t m_hiddenMask = 0;
    // The effect-set block's hidden words: the state-bit mask and bit 0 "entity not visible".
    uint32_t m_setHidden[2] = {};
};
