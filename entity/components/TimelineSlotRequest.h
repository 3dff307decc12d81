#pragma once
// TimelineSlotRequest: one motion on timeline slot 35 of a character's timeline player, started
// or stopped on behalf of timeline clips and the player controller, with the target point of
// that motion (the character's current target, or a point ahead of locator 1230 or 1231) kept up
// to date while it plays. While the motion plays the character's slot block is narrowed to mask
// 65; when it stops the mask returns to 511. The character component holds two, binds them when
// its row is applied and gives them their update every frame. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"

class AnimationComponent;
class CharacterTimelinePlayer;
class Entity;

struct TimelineSlotRequest {
    static constexpr int32_t kSlotId = 35;
    static constexpr int32_t kFree = -1;
    // Flags: start pending, stop pending, the stop option, the first target update pending.
    static constexpr uint32_t kStartPending = 1u << 0;
    static constexpr uint32_t kStopPending = 1u << 1;
    static constexpr uint32_t kStopOption = 1u << 2;
    static constexpr uint32_t kFirstTargetPending = 1u << 3;
    static constexpr uint32_t kPlacementWords = 8;

    Entity* owner = nullptr;
    AnimationComponent* timelineHost = nullptr;
    // The host's timeline player (null while the host has none).
    CharacterTimelinePlayer* timelinePlayer = nullptr;
    uint32_t placement[kPlacementWords] = {};
    Vector3 offset;  // the target point the playing clip is given
    int32_t motionId = kFree;
    uint32_t targetMode = 0;  // 0, 1: the current target; 2, 3: ahead of locator 1230, 1231
    uint32_t value = 0;
    float blendTime = 0.0f;  // seconds; negative counts as 0
    uint32_t flags = 0;

    // Stores the arguments and starts at once; nothing while the request is free.
    void Request(uint32_t mode, float blend, uint32_t requestValue, const Vector3* point, const uint32_t* placementWords);
    // Carries out a pending start (it wins) or stop; the pending bits are cleared either way.
    void ApplyPending();
    // The motion plays: the request is bound and the clip on slot 35 carries its motion.
    bool IsPlaying() const;
    // Takes the target point of the mode (when there is one) into `offset` and the clip.
    void UpdateTarget();
    // Layer 0 of the character's slot block: 65 while playing, 511 when stopped; bits 7 and 8
    // follow the owner's entity flag 0x100.
    void SetSlotMask(bool playing);
    // The frame's step: the pending start or stop, the target point by mode while the motion
    // plays, and the clip given the value and the point again.
    void Update();
};
