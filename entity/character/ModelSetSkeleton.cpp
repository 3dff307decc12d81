#include "entity/character/ModelSetSkeleton.h"

#include <cmath>

#include "physics/PhysicsCharacter.h"

namespace {

constexpr float kTimeEpsilon = 1.1920929e-7f;

}  // namespace

void ModelSetSkeleton::Advance(double seconds)
{
    if (animatedObject == nullptr || (flags & kPlaying) == 0) {
        return;
    }
    const auto dt = static_cast<float>(seconds);
    float weight = 1.0f;
    if ((flags & kFading) != 0) {
        if (std::fabs(fadeRate) <= kTimeEpsilon) {
            return;
        }
        if (fadeRate > 0.0f) {
            fadeTime = std::fmin(fadeTime + dt, fadeRate);
            weight = 1.0f - std::fmin(fadeTime / fadeRate, 1.0f);
        } else {
            fadeTime = std::fmax(fadeTime - dt, fadeRate);
            weight = std::fmin(fadeTime / fadeRate, 1.0f);
        }
        if (!(weight > 0.0f)) {
            return;
        }
    }
    animationTime += dt * weight;
    // Subtracting the length until the time is no longer above it never ends for a length of
    // 0; the remainder gives the same time in one step.
    if (animationLength > kTimeEpsilon && animationTime > animationLength) {
        const float rest = std::fmod(animationTime, animationLength);
        animationTime = rest > 0.0f ? rest : animationLength;
    }
}

bool ModelSetSkeleton::Apply(bool visible, int8_t level, bool forcedLevel)
{
    if (animatedObject == nullptr) {
        return false;
    }
    animatedObject->SetVisible(visible ? 1 : 0);
    animatedObject->SetLodLevel(level, 1);
    animatedObject->SetLodLevel2(level, forcedLevel ? 1 : 0);
    if ((flags & kResetRequested) != 0) {
        animatedObject->ResetPose(3);
        flags &= ~kResetRequested;
    }
    const bool schedule = animatedObject->IsActive();
    if ((flags & kStopRequested) != 0) {
        flags &= ~kStopByHandle;
        animationHandle = 0;
        flags &= ~(kPlaying | kStopRequested);
    }
    return schedule;
}
