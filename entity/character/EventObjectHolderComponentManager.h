#pragma once
// EventObjectHolderComponentManager: the manager of the event object holder components (type
// 40). Characters built from a character row (data table 26) whose kind (+4) is neither 7 nor 8
// get one. From its Initialize to its Release it hears the event bus: events 2004 and 2005 create
// the named entity's object, 2010 releases it and 2012 fades the entity's parameter slot 20 in.
// Main thread.
#include "entity/character/EventObjectHolderComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "story/EventBusSubscription.h"
#include "story/GameEvent.h"

class EventObjectHolderComponentManager final : public PooledComponentManager<EventObjectHolderComponent>,
                                                public GameEventListener {
public:
    static constexpr uint32_t kCreateEvent = 2004;
    static constexpr uint32_t kCreateAgainEvent = 2005;
    static constexpr uint32_t kReleaseEvent = 2010;
    static constexpr uint32_t kFadeInEvent = 2012;

    using PooledComponentManager::PooledComponentManager;
    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    void OnGameEvent(const GameEvent& event) override;

private:
    EventBusSubscription m_bus{this};
};
