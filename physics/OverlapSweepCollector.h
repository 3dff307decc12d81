#pragma once
// OverlapSweepCollector: the two-part result of CollisionQueryManager::OverlapAndSweep: the
// bodies an attached object overlaps (up to 128) and those its sphere sweeps met (up to 128),
// with the sweep part cleared of bodies the overlap part holds once both are in. The caller's
// own object on its own thread.
#include "physics/CollisionResultList.h"

#include <cstdint>

class CollisionBody;

class OverlapSweepCollector {
public:
    static constexpr int32_t kCapacity = 128;

    CollisionResults<CollisionBody*, kCapacity>& OverlapPart() { return m_overlaps; }
    CollisionResults<CollisionBody*, kCapacity>& SweepPart() { return m_sweeps; }
    int32_t OverlapCount() const { return m_overlapCount; }
    int32_t SweepCount() const { return m_sweepCount; }
    void SetOverlapCount(int32_t count) { m_overlapCount = count; }
    void SetSweepCount(int32_t count) { m_sweepCount = count; }
    int32_t Total() const { return m_overlapCount + m_sweepCount; }
    // Index i below the overlap count addresses the overlap part, any other the sweep part.
    CollisionBody* At(int32_t i) { return i < m_overlapCount ? m_overlaps[i] : m_sweeps[i - m_overlapCount]; }
    // Drops from the sweep part every body the overlap part holds (later entries move down).
    void Finish()
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_sweepCount; ++i) {
            bool seen = false;
            for (int32_t k = 0; k < m_overlapCount && !seen; ++k)
                seen = m_overlaps[k] == m_sweeps[i];
            if (!seen)
                m_sweeps[kept++] = m_sweeps[i];
        }
        m_sweepCount = kept;
    }
    void Reset() { m_overlapCount = m_sweepCount = 0; }

private:
    CollisionResults<CollisionBody*, kCapacity> m_overlaps;
    CollisionResults<CollisionBody*, kCapacity> m_sweeps;
    int32_t m_overlapCount = 0;
    int32_t m_sweepCount = 0;
};
