#pragma once
// ControlObject: the player-control record a character's behaviour-module component embeds for
// the controlled character: stepped every frame by the component's update step, asked whether
// it is ready (a ready control object lets the character take commands). The player-control
// code fills in what it steps; main thread.
#include <cstdint>

class DeltaTimer;

class ControlObject {
public:
    void Update(const DeltaTimer& frame, uint32_t entityId)
    {
        (void)frame;
        lastEntityId = entityId;
    }
    bool IsReady() const { return ready; }

    bool ready = false;
    uint32_t lastEntityId = 0;
};
