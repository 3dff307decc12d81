#pragma once
// LocatorComponent (type 41): the entity's locators (a LocatorSet) and the lookups game code
// makes by locator id: offset, world position, rotation and transform. A locator the entity does
// not have is looked for in the entities it carries (the first four child-entity slots of its
// model data, weapons for example) unless flag bit 1 forbids that. Transforms are computed once
// per frame (the manager's reset step clears them unless flag bit 0 keeps them). Made by the
// LocatorComponentManager, whose record heap holds the sets' records. One thread at a time per
// entity (lookups write the set's cache).
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/LocatorSet.h"
#include "vfx/LocatorEntryList.h"

class LocatorComponentManager;
class ModelComponent;
struct WorldPosition;

class LocatorComponent final : public TypedComponent<LocatorComponent> {
public:
    // Bits of `flags`.
    static constexpr uint32_t kKeepComputed = 1u << 0;
    static constexpr uint32_t kNoCarriedSearch = 1u << 1;
    // Child-entity slots searched for carried locators.
    static constexpr uint32_t kCarriedSlots = 4;

    // A found locator: its record and the entity that carries it (null: this entity).
    struct LocatorRef {
        LocatorRecord* record = nullptr;
        Entity* owner = nullptr;
    };

    LocatorComponent() = default;
    ~LocatorComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    LocatorSet& GetSet() { return m_locators; }
    void ReserveLocators(uint32_t count) { m_locators.Reserve(count); }

    // The own record, else the record of a carried entity; false when absent.
    bool FindLocator(int32_t locatorId, LocatorRef* out);
    // Own set only, with transform B current.
    bool FindLocatorRecord(int32_t locatorId, LocatorRef* out);
    // Own locator: its model-space position times the node's uniform scale; carried: the
    // world-space vector from this entity to the locator.
    bool GetLocatorOffset(int32_t locatorId, Vector3* out);
    bool GetLocatorWorldPosition(int32_t locatorId, WorldPosition* out);
    // A `part` of 0 reads transform A, 1 reads transform B.
    bool GetLocatorWorldPositionFromRef(const LocatorRef& ref, WorldPosition* out, uint32_t part);
    bool GetLocatorRotation(int32_t locatorId, float angles[3]);
    bool GetLocatorWorldPositionAndRotation(int32_t locatorId, WorldPosition* position, float angles[3]);
    // Own locator: transform A; carried: transform A taken into this entity's frame.
    bool GetLocatorTransform(int32_t locatorId, Matrix44* out);
    // The record's local rotation with its position as the translation row.
    bool GetLocatorLocalTransform(int32_t locatorId, Matrix44* out);

    // Adds the height of the entity's model variant (column 17 of its variant row) to the y of
    // `vector`; nothing without a model, model data or variant row.
    void AddModelHeightOffset(Vector3* vector) const;

    void SetManager(LocatorComponentManager* manager) { m_manager = manager; }
    // The model component whose child-entity slots name the carried entities (cached by
    // Initialize).
    void SetModelComponent(ModelComponent* model) { m_model = model; }
    uint32_t flags = 0;

    // The effect entries run for rows of data table 213 (StartLocatorEntry makes them); the
    // stop operation sets the entry's stop bits (false without one).
    LocatorEntryList& GetEntryList() { return m_entries; }
    bool StopLocatorEntry(int32_t locatorValue, int32_t first, int32_t second)
    {
        return m_entries.Stop(locatorValue, first, second);
    }

private:
    LocatorSet m_locators;
    LocatorEntryList m_entries;
    ModelComponent* m_model = nullptr;
    LocatorComponentManager* m_manager = nullptr;
};
