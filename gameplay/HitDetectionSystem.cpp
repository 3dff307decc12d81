#include "gameplay/HitDetectionSystem.h"

HitDetectionSystem* g_hitDetectionSystem = nullptr;

HitDetectionSystem::~HitDetectionSystem()
{
    g_hitDetectionSystem = nullptr;
}
