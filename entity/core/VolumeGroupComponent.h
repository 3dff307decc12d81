#pragma once
// VolumeGroupComponent (component type 17): the numbered trigger sources (volume groups) an
// entity owns, each made by the TriggerVolumeSystem for the entity and held here by one reference
// in creation order; volumes of kind 5 and placed objects open them. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/CountedList.h"

class TriggerSource;

class VolumeGroupComponent final : public TypedComponent<VolumeGroupComponent> {
public:
    VolumeGroupComponent();
    ~VolumeGroupComponent() override;
    VolumeGroupComponent(const VolumeGroupComponent&) = delete;
    VolumeGroupComponent& operator=(const VolumeGroupComponent&) = delete;

    // A new source with the next group id, the kind value and value, the entity's id and layout
    // id, both confirmation flags set; null when there is no trigger volume system or it has no
    // room (reported there).
    TriggerSource* CreateGroup(uint32_t kindValue, uint32_t value);
    // Drops a group of this component (true); false for any other.
    bool RemoveGroup(TriggerSource* group);
    void Shutdown(Entity* entity) override;

    uint32_t GetGroupCount() const { return m_groups.Size(); }
    TriggerSource* GetGroup(uint32_t i) const { return m_groups.Get(i); }

private:
    CountedList<TriggerSource> m_groups;
};
