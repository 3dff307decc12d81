#pragma once
// DispatchComponentPass: one frame pass of a component manager over its live list, through the
// game's posted calls: spread over the job workers when the calling thread runs a frame job, run
// by the main job (the main thread taking part) on the main thread, and run in list order on the
// calling thread anywhere else. Each component is processed exactly once. Call type T is a
// PostedCall whose RunOne takes a component slot; `args` build it (a frame timer, a stage byte).
#include "entity/core/ComponentList.h"
#include "entity/core/Entity.h"
#include "game/jobs/PostedCall.h"
#include "platform/core/DeltaTimer.h"

// The frame timer as the component's entity runs: the entity's time scale folded into a copy.
inline DeltaTimer ScaledForEntity(const DeltaTimer& timer, const Component& component)
{
    DeltaTimer scaled = timer;
    if (const Entity* entity = component.GetEntity()) {
        entity->GetTimeScale(scaled);
    }
    return scaled;
}

template <class T, class... Args>
void DispatchComponentPass(ComponentList& list, Args&&... args)
{
    DispatchPostedCall<T>(reinterpret_cast<void* const*>(list.Data()), list.Size(), static_cast<Args&&>(args)...);
}
