#pragma once
// HitRecord: one hit as the damage code builds it for a victim (DamageReceiver::MakeHit): its
// flags, the victim, the reaction row (data table 282) and reaction class, the gauge gains, the
// attack's and the governing rows, the attacker, where the hit landed and its direction. A
// plain value held by the victim's damage receiver for the frame.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct DataRow;

struct HitRecord {
    // Flags.
    static constexpr uint32_t kApplied = 0x1;
    static constexpr uint32_t kStrong = 0x4;
    static constexpr uint32_t kSilent = 0x8;
    static constexpr uint32_t kNotifyListeners = 0x10;
    static constexpr uint32_t kCountsStreak = 0x800;
    static constexpr uint32_t kAttackerReaction = 0x8000;
    static constexpr uint32_t kReactionRequested = 0x80000;
    static constexpr uint32_t kLatch = 0x2000000;
    static constexpr uint32_t kAlternateEffect = 0x20000000;
    static constexpr uint32_t kSecondAlternateEffect = 0x40000000;

    uint32_t flags = 0;
    uint32_t victimId = 0;
    uint32_t attackerId = 0;
    uint32_t reactionRowId = 0;
    uint32_t reactionClass = 0;
    uint32_t specialGaugeGain = 0;
    uint32_t abilityGaugeGain = 0;
    uint32_t resultCode = 0;
    const DataRow* attackRow = nullptr;
    const DataRow* governingRow = nullptr;
    bool hasPosition = false;
    WorldPosition position;
    Vector3 direction;
    float length = 0.0f;
};
