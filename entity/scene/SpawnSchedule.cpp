#include "entity/scene/SpawnSchedule.h"

#include <algorithm>
#include <cmath>

#include "entity/util/XorShift128.h"

void SpawnSchedule::Build(const uint32_t* keys, uint32_t count, int32_t mode, float start, float end)
{
    m_count = 0;
    m_taken = 0;
    m_cursor = 0;
    const uint32_t kept = count < kCapacity ? count : kCapacity;
    for (uint32_t i = 0; i < kept; ++i) {
        uint32_t at = m_count;
        while (at > 0 && m_entries[at - 1].key > keys[i]) {
            m_entries[at] = m_entries[at - 1];
            --at;
        }
        m_entries[at] = Entry{i, keys[i]};
        ++m_count;
    }
    m_start = start;
    m_window = end - start;
    m_step = m_count != 0 ? m_window / float(m_count) : 0.0f;
    switch (mode) {
    case 0:
    case 3:
        m_iterator = kSimultaneous;
        break;
    case 1:
        m_iterator = kInOrder;
        break;
    case 2:
        m_iterator = kRandom;
        break;
    default:
        m_iterator = kNone;
        break;
    }
}

bool SpawnSchedule::Next(float* delay, Entry* entry)
{
    if (m_iterator == kNone || m_taken >= m_count) {
        return false;
    }
    if (m_iterator == kRandom) {
        const uint32_t remaining = m_count - m_taken;
        const uint32_t r = NextRandomWord(*GetSharedRandomState());
        const uint32_t index = m_taken + uint32_t((uint64_t(remaining) * r) >> 32);
        *entry = m_entries[index];
        // Taken entries gather at the front; the rest keep their order.
        for (uint32_t i = index; i > m_taken; --i) {
            m_entries[i] = m_entries[i - 1];
        }
        m_entries[m_taken] = *entry;
    } else {
        *entry = m_entries[m_taken];
    }
    ++m_taken;
    *delay = m_iterator == kSimultaneous ? 0.0f : float(m_cursor) * m_step + m_start;
    ++m_cursor;
    return true;
}

namespace spawn_choice {

float PlaneDistance(const SpawnPlanePoint& a, const SpawnPlanePoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

float DistanceScore(const SpawnSelection& row, float k)
{
    const float nearLimit = row.nearTerm - row.baseDistance;
    const float farLimit = row.baseDistance + row.farTerm;
    if (row.preference < 0) {
        return k < farLimit && nearLimit != farLimit ? (k - farLimit) / (nearLimit - farLimit) : 0.0f;
    }
    if (row.preference > 0) {
        return k > nearLimit && farLimit != nearLimit ? (k - nearLimit) / (farLimit - nearLimit) : 0.0f;
    }
    const float mid = (nearLimit + farLimit) * 0.5f;
    const float toMid = std::fabs(k - mid);
    if (toMid == 0.0f || farLimit == mid) {
        return 1.0f;
    }
    return 1.0f - std::min(toMid, farLimit - mid) / (farLimit - mid);
}

}  // namespace spawn_choice

bool PickSpawnPoint(const SpawnSelection* selections, uint32_t selectionCount, SpawnPointRecord* records,
                    const SpawnPlanePoint* points, uint32_t pointCount, const SpawnPlanePoint& player,
                    const SpawnPlanePoint* party, uint32_t partyCount, uint32_t* index)
{
    using namespace spawn_choice;
    for (uint32_t s = 0; s < selectionCount; ++s) {
        const SpawnSelection& row = selections[s];
        bool found = false;
        uint32_t best = 0;
        float bestScore = 0.0f;
        for (uint32_t i = 0; i < pointCount; ++i) {
            SpawnPointRecord& record = records[i];
            record.score = 0.0f;
            record.valid = true;
            if (row.randomTerm) {
                record.score += RandomUnit(*GetSharedRandomState());
            }
            if (row.distanceTest) {
                const float k = PlaneDistance(points[i], player);
                const float nearLimit = row.nearTerm - row.baseDistance;
                const float farLimit = row.baseDistance + row.farTerm;
                record.valid = record.valid && k >= nearLimit && k <= farLimit;
                record.score += DistanceScore(row, k);
            }
            if (row.reuseTest) {
                record.valid = record.valid && row.minReuseSeconds > 0.0f &&
                               record.secondsSinceUse / row.minReuseSeconds >= 1.0f;
            }
            if (row.separationTest) {
                bool apart = true;
                for (uint32_t m = 0; m < partyCount && apart; ++m) {
                    apart = PlaneDistance(points[i], party[m]) >= 2.0f * row.baseDistance;
                }
                record.score += apart ? 1.0f : 0.0f;
            }
            if (record.valid && (!found || record.score > bestScore)) {
                found = true;
                best = i;
                bestScore = record.score;
            }
        }
        if (found) {
            *index = best;
            return true;
        }
    }
    return false;
}
