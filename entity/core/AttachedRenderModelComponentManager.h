#pragma once
// AttachedRenderModelComponentManager: the manager of the attached render model components
// (type 15; pool of 1024, growth 16). Its three frame steps walk the live list: the locator
// pinning, the flicker clock (each entity's time scale applied) and the model update. Main thread.
#include "entity/core/AttachedRenderModelComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;

class AttachedRenderModelComponentManager final : public PooledComponentManager<AttachedRenderModelComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~AttachedRenderModelComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // An entity whose data table 40 row has the key 4 or 7 needs an attached render model
    // component; one that needs it for any reason needs a fade component too.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    void PinToLocators(DeltaTimer& timer);
    void AdvanceFlicker(DeltaTimer& timer);
    void UpdateModels(DeltaTimer& timer);

private:
    bool m_stepsRegistered = false;
};
