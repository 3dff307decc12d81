#pragma once
// VolumeGroupComponent (component type 17): the numbered trigger sources (volume groups) an
// entity owns, each made by the TriggerVolumeSystem for the entity and held here by one reference
// in creation order; volumes of kind 5 and placed objects open them. Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"

class TriggerSource;

class VolumeGroupComponent final : public TypedComponent<VolumeGroupComponent> {
public:
    VolumeGroupComponent() = default;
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

    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_groups.size()); }
    TriggerSource* GetGroup(uint32_t i) const { return i < m_groups.size() ? m_groups[i] : nullptr; }

private:
    void ReleaseAll();

    std::vector<TriggerSource*> m_groups;
};
