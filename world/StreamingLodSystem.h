#pragma once
// StreamingLodSystem: the detail-level system. It keeps a DetailLevelRecord for every entity
// that registered (through its DetailLevelComponent) and evaluates the records once a frame into
// the level bytes the entities' components read. One instance, created by the world-system
// builder and reached through g_streamingLodSystem from then until the builder's destroy pass.
// The record list is changed only under the system's lock; its frame job reads the records.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"
#include "world/DetailLevelEvaluation.h"
#include "world/DetailLevelRecord.h"

class Entity;

class StreamingLodSystem : public WorldObject<StreamingLodSystem> {
public:
    StreamingLodSystem() = default;
    ~StreamingLodSystem() override;

    // Makes a record for the entity (with the entity's fade and model components and whether
    // it has entity flag 0x200), lists it and returns it with one reference for the caller;
    // null (0x96020000 reported) when memory lacks.
    DetailLevelRecord* CreateRecord(Entity* entity, void* fadeComponent, void* modelComponent, bool entityFlag200);
    // Takes the record out of the list (later entries move up); the caller's reference stays.
    void RemoveRecord(DetailLevelRecord* record);
    uint32_t GetRecordCount() const;
    // Record i of the list (for the frame job), or null.
    DetailLevelRecord* GetRecordAt(uint32_t i) const;
    // Lets go of the list's records.
    void Shutdown() override;

    // The reader of an entity's state (installed by the entity layer).
    void SetProbe(DetailLevelProbe probe) { m_probe = probe; }
    // The frame's evaluation of every listed record whose entity the probe can read; returns
    // how many were evaluated.
    uint32_t EvaluateRecords(const DetailLevelFrameSettings& settings);

private:
    mutable host::CriticalSection m_lock;
    std::vector<DetailLevelRecord*> m_records;
    DetailLevelProbe m_probe = nullptr;
};

extern StreamingLodSystem* g_streamingLodSystem;
