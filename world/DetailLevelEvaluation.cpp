#include "world/DetailLevelEvaluation.h"

#include <algorithm>
#include <cmath>

#include "world/DetailLevelRecord.h"

namespace detail_level {

constexpr float kTiny = 1.1920929e-7f;
constexpr uint32_t kFadeHiddenBits = 0x1eu;
constexpr uint32_t kFadeMoved = 0x1u;
constexpr uint32_t kEntityDynamic = 0x4u;
constexpr uint32_t kEntityBeingRemoved = 0x2000u;
constexpr uint32_t kKeepsLevel = 0x20u | 0x80u;

float Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).Length();
}

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

}  // namespace detail_level

using namespace detail_level;

int8_t ComputeDistanceLevel(const DetailLevelFrameSettings& settings, const Vector3& position, uint32_t world)
{
    if (!settings.hasCharacter || world != settings.characterWorld) {
        return settings.coarseLevel;
    }
    const float distance = Distance(position, settings.characterPosition);
    if (distance <= settings.nearDistance) {
        return settings.fineLevel;
    }
    const float span = settings.farDistance - settings.nearDistance;
    const float t = span > 0.0f ? std::clamp((distance - settings.nearDistance) / span, 0.0f, 1.0f) : 1.0f;
    const float level = static_cast<float>(settings.fineLevel + 1) * (1.0f - t) + static_cast<float>(settings.coarseLevel) * t;
    return static_cast<int8_t>(static_cast<int32_t>(level));
}

void EvaluateDetailLevelRecord(DetailLevelRecord& record, const DetailLevelFrameSettings& settings,
                               const DetailLevelEntityState& state)
{
    if (settings.paused) {
        return;
    }
    // The models count as loaded once four evaluations in a row found them so.
    record.loadedEvaluations = state.modelsLoaded ? static_cast<uint8_t>(std::min(record.loadedEvaluations + 1, 4)) : 0;
    record.flags = record.loadedEvaluations >= 4 ? (record.flags | DetailLevelRecord::kModelsLoaded)
                                                 : (record.flags & ~DetailLevelRecord::kModelsLoaded);
    const int8_t fine = settings.fineLevel;
    const int8_t coarse = settings.coarseLevel;
    if ((record.flags & DetailLevelRecord::kAlwaysVisible) != 0 || !settings.evaluationOn) {
        record.flags |= DetailLevelRecord::kVisible;
        record.currentLevel = fine;
        record.secondaryLevel = fine;
        record.distanceLevel = fine;
        record.fadeLevel = 0;
        return;
    }
    bool visible = state.hasFade && (state.fadeFlags & kFadeHiddenBits) == 0 && (state.entityFlags & kEntityBeingRemoved) == 0;
    if (visible && (state.entityFlags & kEntityDynamic) != 0 && (state.fadeFlags & kFadeMoved) != 0) {
        const bool characterNear = settings.hasCharacter && state.world == settings.characterWorld &&
                                   HorizontalDistance(state.position, settings.characterPosition) <= settings.nearDistance;
        visible = characterNear;
    }
    record.flags = visible ? (record.flags | DetailLevelRecord::kVisible) : (record.flags & ~DetailLevelRecord::kVisible);
    record.fadeLevel = static_cast<int8_t>(std::clamp<int32_t>(state.fadeLevel, fine, coarse));
    if (visible) {
        record.currentLevel = record.fadeLevel;
    } else if ((record.flags & kKeepsLevel) == 0) {
        record.currentLevel = coarse;
    }
    record.distanceLevel = ComputeDistanceLevel(settings, state.position, state.world);
    if (record.forcedLevel >= 0) {
        record.currentLevel = record.forcedLevel;
        record.flags |= DetailLevelRecord::kForcedTaken;
        record.forcedLevel = -1;
    }
    record.secondaryLevel = record.currentLevel < coarse ? static_cast<int8_t>(record.currentLevel / 2) : coarse;
    bool near = record.currentLevel < coarse || settings.cameraDetailRadius < kTiny;
    if (!near && state.world == settings.cameraWorld) {
        near = Distance(state.boundsCentre, settings.cameraPosition) <= settings.cameraDetailRadius;
    }
    record.flags = near ? (record.flags | DetailLevelRecord::kNearCamera) : (record.flags & ~DetailLevelRecord::kNearCamera);
}
