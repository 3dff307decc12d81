#include "entity/character/CombatEffectHost.h"

#include <atomic>

#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "vfx/EffectInstance.h"

namespace {

std::atomic<CombatEffectHost*> g_combatEffectHost{nullptr};

// The host used while no other is installed: the owner's effect component plays the preset the
// request's bits list (or the effect id when no bit is set), and the instance is placed at the
// hit, turned like the attacker when the row asks for it and, when it follows its target, made
// to follow the entity the request names.
class EffectComponentHost final : public CombatEffectHost {
public:
    EffectInstance* CreateEffect(uint32_t ownerEntityId, const CombatEffectRequest& request) override
    {
        Entity* owner = g_entityManager != nullptr ? g_entityManager->FindEntity(ownerEntityId) : nullptr;
        EffectComponent* effects = owner != nullptr ? owner->Get<EffectComponent>() : nullptr;
        if (effects == nullptr) {
            return nullptr;
        }
        EffectInstance* instance = request.bits != 0 ? effects->PlayPresetByFlags(request.bits)
                                                     : effects->PlayEffect(static_cast<int32_t>(request.effectId));
        if (instance == nullptr) {
            return nullptr;
        }
        instance->SetAttachment(request.position);
        if (request.takesAttackerRotation) {
            instance->SetRotation(request.rotation);
        }
        if (instance->HasTargetSlots() && request.followEntityId != 0) {
            instance->SetFollowEntity(request.followEntityId, kFollowTarget);
        }
        return instance;
    }

private:
    static constexpr uint32_t kFollowTarget = 3;
};

EffectComponentHost g_effectComponentHost;

}  // namespace

void SetCombatEffectHost(CombatEffectHost* host)
{
    g_combatEffectHost.store(host, std::memory_order_release);
}

CombatEffectHost* GetCombatEffectHost()
{
    CombatEffectHost* host = g_combatEffectHost.load(std::memory_order_acquire);
    return host != nullptr ? host : &g_effectComponentHost;
}
