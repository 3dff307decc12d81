#pragma once
// DetailLevelComponent (component type 13): registers its entity with the detail-level system
// (StreamingLodSystem) and tells it what kind of entity it is; the entity's animation and
// model skeleton components read the levels of its record. Holds one counted reference to the
// record from Initialize until it is destroyed; Shutdown takes the record out of the system's
// list so that it is no longer evaluated. Main thread (the record is read by job workers).
#include <cstdint>

#include "entity/core/Component.h"

struct DetailLevelRecord;

class DetailLevelComponent final : public TypedComponent<DetailLevelComponent> {
public:
    DetailLevelComponent() = default;
    ~DetailLevelComponent() override;

    // Makes and lists the record and sets the flag of the entity's kind; false when the record
    // cannot be made. Without a detail-level system the entity has no record.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    DetailLevelRecord* GetRecord() const { return m_record; }
    // The record flag of an origin id's kind: 0x100 for kind 0 with row id 3 and kind 5, 0x8
    // for kinds 1 to 3, 0x2 for kind 7, else none.
    static uint32_t KindFlagOf(uint32_t originId);

private:
    DetailLevelRecord* m_record = nullptr;
};
