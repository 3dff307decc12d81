#pragma once
// The once-a-frame evaluation of the detail-level records: from the frame's settings (a fine and
// a coarse level, the controlled character's and the camera's places) and what the entity's
// components say of it (its fade component's hiding and level, its place and bounds), each
// record gets its visible flag and its current, secondary, distance and fade levels. The
// entity layer installs the probe that reads an entity's state; the detail-level system's frame
// job runs the evaluation over its list. Any thread that owns the records for the frame.
#include <cstdint>

#include "platform/core/Vector3.h"

struct DetailLevelRecord;

struct DetailLevelFrameSettings {
    int8_t fineLevel = 0;
    int8_t coarseLevel = 3;
    bool paused = false;
    bool evaluationOn = true;
    bool hasCharacter = false;
    Vector3 characterPosition;
    uint32_t characterWorld = 0;
    Vector3 cameraPosition;
    uint32_t cameraWorld = 0;
    float cameraDetailRadius = 0.0f;
    float nearDistance = 10.0f;
    float farDistance = 200.0f;
};

// What the evaluation reads of a record's entity.
struct DetailLevelEntityState {
    bool hasFade = false;
    uint32_t fadeFlags = 0;      // the fade component's flag bits (0: moved, 1 to 4: hidden)
    int32_t fadeLevel = 0;       // the fade component's level
    uint32_t entityFlags = 0;    // the entity's flag word
    bool modelsLoaded = false;   // every model of the entity's model component has loaded
    Vector3 position;
    uint32_t world = 0;
    Vector3 boundsCentre;
};

// Fills the entity state of a record; false when the record's entity cannot be read.
using DetailLevelProbe = bool (*)(const DetailLevelRecord& record, DetailLevelEntityState* out);

// The distance level: fine within the near distance of the controlled character, coarse in
// another world (or without a character), else int((fine + 1)(1 - t) + coarse t) with
// t = (distance - near) / (far - near) clamped to [0, 1].
int8_t ComputeDistanceLevel(const DetailLevelFrameSettings& settings, const Vector3& position, uint32_t world);
// Evaluates one record; nothing while the settings are paused.
void EvaluateDetailLevelRecord(DetailLevelRecord& record, const DetailLevelFrameSettings& settings,
                               const DetailLevelEntityState& state);
