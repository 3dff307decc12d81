// Entity time scale: the four factors, their product and their spread through entity links.
#include "entity/core/Entity.h"

#include <algorithm>
#include <vector>

#include "entity/core/EntityLinkComponent.h"
#include "entity/core/EntityManager.h"
#include "platform/core/DeltaTimer.h"

namespace {

// Calls visit(entity) for every entity reached from `root` through link entries that are not
// marked, each entity once (the root is not visited): links may form cycles.
template <class Visit>
void VisitLinkedEntitiesOnce(Entity& root, Visit visit)
{
    if (g_entityManager == nullptr) {
        return;
    }
    std::vector<EntityId> seen{root.GetId()};
    std::vector<Entity*> open{&root};
    while (!open.empty()) {
        Entity* entity = open.back();
        open.pop_back();
        const auto* links = entity->Get<EntityLinkComponent>();
        if (links == nullptr) {
            continue;
        }
        for (const auto& [key, entry] : links->links) {
            if (entry.pending != 0 || entry.entity == kNoEntity ||
                std::find(seen.begin(), seen.end(), entry.entity) != seen.end()) {
                continue;
            }
            seen.push_back(entry.entity);
            if (Entity* linked = g_entityManager->FindEntity(entry.entity)) {
                visit(*linked);
                open.push_back(linked);
            }
        }
    }
}

} // namespace

float Entity::GetTimeScaleProduct() const
{
    return timeScale[0] * timeScale[1] * timeScale[2] * timeScale[3];
}

float Entity::GetTimeScale(DeltaTimer& record) const
{
    const float product = GetTimeScaleProduct();
    if (HasFlag(kEntityTimeScaleReplaces)) {
        record.timeScale = product;
    } else if (product != 1.0f) {
        record.timeScale *= product;
    }
    return product;
}

void Entity::SetTimeScale(uint32_t slot, float value)
{
    if (slot >= 4) {
        return;
    }
    timeScale[slot] = value;
    VisitLinkedEntitiesOnce(*this, [slot, value](Entity& linked) { linked.timeScale[slot] = value; });
}

void Entity::ResetTimeScale()
{
    std::fill(std::begin(timeScale), std::end(timeScale), 1.0f);
    VisitLinkedEntitiesOnce(*this, [](Entity& linked) {
        std::fill(std::begin(linked.timeScale), std::end(linked.timeScale), 1.0f);
    });
}
