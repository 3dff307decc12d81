#include "gameplay/SlowMotionSupportSystem.h"

SlowMotionSupportSystem* g_slowMotionSupportSystem = nullptr;

SlowMotionSupportSystem::~SlowMotionSupportSystem()
{
    g_slowMotionSupportSystem = nullptr;
}
