#pragma once
// MotionDetector: the sound engine's watcher of points of a moving body. Its detector slots (a
// primary point, limbs, feet, swings and point groups) receive positions and flags every frame;
// from their motion the engine raises sound events on channels. So far it keeps what each slot
// was last given so that the callers' writes can be checked; the motion analysis comes with the
// sound engine. Owned by its MotionSoundEmitter; written by one job worker at a time.
#include <cstdint>

#include "platform/core/Vector3.h"

class MotionDetector {
public:
    static constexpr uint32_t kMaxPoints = 5;
    static constexpr uint32_t kFootSlots = 8;
    static constexpr uint32_t kSlots = 8;

    struct Slot {
        Vector3 points[kMaxPoints];
        uint32_t pointCount = 0;
        uint32_t flags = 0;
        int32_t material = 0;
        float parameter = 0.0f;
        uint32_t writes = 0;
    };

    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    bool IsPositional() const { return m_positional; }
    void SetPositional(bool positional) { m_positional = positional; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    void SetPrimary(const Vector3* points, uint32_t count, uint32_t flags);
    void SetLimb(uint32_t slot, const Vector3* points, uint32_t count, bool third);
    void SetFoot(uint32_t slot, const Vector3* points, uint32_t count, int32_t material, float parameter, uint32_t flags);
    void SetSwing(uint32_t slot, const Vector3* points, uint32_t count);
    void SetPointGroup(uint32_t slot, const Vector3* points, uint32_t count);

    const Slot& GetPrimary() const { return m_primary; }
    const Slot& GetLimb(uint32_t i) const { return m_limbs[i < kSlots ? i : 0]; }
    const Slot& GetFoot(uint32_t i) const { return m_feet[i < kFootSlots ? i : 0]; }
    const Slot& GetSwing(uint32_t i) const { return m_swings[i < kSlots ? i : 0]; }
    const Slot& GetPointGroup(uint32_t i) const { return m_groups[i < kSlots ? i : 0]; }

private:
    static void Write(Slot& slot, const Vector3* points, uint32_t count, uint32_t flags);

    bool m_valid = true;
    bool m_positional = false;
    bool m_enabled = true;
    float m_radius = 0.0f;
    Slot m_primary;
    Slot m_limbs[kSlots];
    Slot m_feet[kFootSlots];
    Slot m_swings[kSlots];
    Slot m_groups[kSlots];
};
