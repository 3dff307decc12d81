#pragma once
// AiCombatComponentManager: the manager of the AI combat components (type 33). It gives AI
// characters (character rows with a value at byte 52 and a side other than 3) and object rows
// their AI combat component and the types it works with, runs the activation step, hears events
// 302 (every AI is alerted) and 2004/2005 (a defeated character's navigation agent stops), and
// runs the frame update: pre-updates in list order, the main updates in parallel as a component
// pass, then the serial updates and the queued events in list order. Main thread, except the
// pass's posted calls.
#include <cstdint>

#include "ai/AiCombatComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "game/jobs/PostedCall.h"
#include "platform/core/DeltaTimer.h"
#include "story/EventBusSubscription.h"
#include "story/GameEvent.h"

class AiCombatComponentManager final : public PooledComponentManager<AiCombatComponent>, public GameEventListener {
public:
    static constexpr uint32_t kAlertEvent = 302;
    static constexpr uint32_t kDefeatedEvent = 2004;
    static constexpr uint32_t kDefeatedQuietlyEvent = 2005;
    // The navigation agent's enable bit a defeat clears.
    static constexpr uint32_t kDefeatAgentBit = 4;

    using PooledComponentManager::PooledComponentManager;
    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;
    void OnGameEvent(const GameEvent& event) override;

    // The frame update of every AI combat component.
    void FrameUpdate(DeltaTimer& timer);

private:
    EventBusSubscription m_bus{this};
};

// The posted call of the parallel main update: each component with the frame time scaled for its
// entity.
class AiCombatUpdateCall final : public PostedCall {
public:
    explicit AiCombatUpdateCall(const DeltaTimer& timer) : m_timer(timer) {}
    void RunOne(void* const* slot) override;

private:
    DeltaTimer m_timer;
};

// Binds the AI combat manager to its row before an entity manager is made.
void RegisterAiComponentClasses();
