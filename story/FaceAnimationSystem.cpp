#include "story/FaceAnimationSystem.h"

FaceAnimationSystem* g_faceAnimationSystem = nullptr;

FaceAnimationSystem::~FaceAnimationSystem()
{
    g_faceAnimationSystem = nullptr;
}
