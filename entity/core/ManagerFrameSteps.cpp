#include "entity/core/ManagerFrameSteps.h"

#include "game/loop/FrameStepRegistry.h"

void UnregisterStepsOf(const void* owner, std::initializer_list<FrameStep> steps)
{
    for (FrameStep step : steps) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == owner) {
            UnregisterFrameStep(step);
        }
    }
}
