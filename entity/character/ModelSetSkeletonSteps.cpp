#include "entity/character/ModelSetSkeletonSteps.h"

#include "entity/character/DetailLevelComponent.h"
#include "entity/character/ModelSetSkeleton.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelSetComponent.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "platform/core/DeltaTimer.h"
#include "world/DetailLevelRecord.h"

namespace {

ModelSetSkeleton* AnimatedSkeleton(const ModelSetComponent* component)
{
    ModelSetSkeleton* skeleton = component != nullptr ? component->skeleton : nullptr;
    return skeleton != nullptr && skeleton->animatedObject != nullptr ? skeleton : nullptr;
}

}  // namespace

void ModelSetSkeletonSteps::AdvanceSkeletonAnimations(const PooledComponentManager<ModelSetComponent>& manager,
                                                      const DeltaTimer& timer)
{
    for (uint64_t i = 0; i < manager.GetLiveList().Size(); ++i) {
        const ModelSetComponent* component = manager.GetLive(i);
        ModelSetSkeleton* skeleton = AnimatedSkeleton(component);
        if (skeleton == nullptr) {
            continue;
        }
        DeltaTimer scaled = timer;
        if (const Entity* entity = component->GetEntity()) {
            entity->GetTimeScale(scaled);
        }
        skeleton->Advance(scaled.DeltaSeconds());
    }
}

void ModelSetSkeletonSteps::ApplySkeletonAnimations(const PooledComponentManager<ModelSetComponent>& manager,
                                                    const DeltaTimer&)
{
    for (uint64_t i = 0; i < manager.GetLiveList().Size(); ++i) {
        const ModelSetComponent* component = manager.GetLive(i);
        ModelSetSkeleton* skeleton = AnimatedSkeleton(component);
        if (skeleton == nullptr) {
            continue;
        }
        const Entity* entity = component->GetEntity();
        const DetailLevelComponent* detail = entity != nullptr ? entity->Get<DetailLevelComponent>() : nullptr;
        // Without a detail level the entity is shown while its state bit 0 is clear.
        bool visible = entity == nullptr || (entity->GetStateBits() & 1) == 0;
        int8_t level = 0;
        bool forced = false;
        if (detail != nullptr) {
            const DetailLevelRecord* record = detail->GetRecord();
            visible = record != nullptr && (record->flags & DetailLevelRecord::kVisible) != 0;
            level = record != nullptr ? record->currentLevel : 0;
            forced = record != nullptr && (record->flags & DetailLevelRecord::kForcedTaken) != 0;
        }
        if (skeleton->Apply(visible, level, forced) && g_characterPhysicsScheduler != nullptr) {
            g_characterPhysicsScheduler->ScheduleCharacter(skeleton->animatedObject);
        }
    }
}
