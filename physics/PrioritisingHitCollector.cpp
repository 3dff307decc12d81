#include "physics/PrioritisingHitCollector.h"

#include "physics/AllHitsCollector.h"
#include "physics/QueryLayerFilter.h"

#include <algorithm>
#include <cfloat>
#include <utility>

namespace {

bool PriorityWordsMatch(CollisionFilterWord hit, CollisionFilterWord group)
{
    return (hit & kFilterDisabled) == 0 && (group & kFilterDisabled) == 0 && (hit & group & kFilterLayerBits) != 0;
}

}  // namespace

HitPriorityGroups::Answer HitPriorityGroups::Admit(CollisionFilterWord word)
{
    if (count == 0 || closestBodyOnly != 0)
        return Answer::Admit;
    if (count == 1 || SecondOvertaken())
        return PriorityWordsMatch(word, words[0]) ? Answer::Admit : Answer::Refuse;
    if (!PriorityWordsMatch(word, words[0]))
        return Answer::Admit;
    words[1] |= kOvertaken;
    return Answer::Restart;
}

int32_t HitPriorityGroups::RankOf(CollisionFilterWord word) const
{
    for (int32_t g = 0; g < count && g < 2; ++g) {
        if (PriorityWordsMatch(word, words[g] & ~kOvertaken))
            return g;
    }
    return -1;
}

void HitPriorityGroups::ClearMarks()
{
    words[0] &= ~(kOvertaken | kFilterDisabled);
    words[1] &= ~(kOvertaken | kFilterDisabled);
}

PrioritisingHitCollector::PrioritisingHitCollector(int32_t capacity)
    : m_capacity(std::clamp(capacity, 1, kMaxCapacity))
{
}

void PrioritisingHitCollector::SetVerticalLimit(float minY, float maxY)
{
    m_verticalLimit = 1;
    m_minY = minY;
    m_maxY = maxY;
}

void PrioritisingHitCollector::Reset()
{
    kit::HitCollector::Reset();
    m_size = 0;
    m_offered = 0;
    groups.ClearMarks();
}

void PrioritisingHitCollector::AddHit(const kit::QueryHit& hit)
{
    ++m_offered;
    if (m_verticalLimit != 0 && hit.fraction == 0.0f && (hit.position.y > m_maxY || hit.position.y < m_minY))
        return;
    const HitPriorityGroups::Answer answer = groups.Admit(hit.word);
    if (answer == HitPriorityGroups::Answer::Refuse)
        return;
    if (answer == HitPriorityGroups::Answer::Restart) {
        m_size = 0;
        m_earlyOut = FLT_MAX;
        m_stopped = false;
        Insert(hit);
        return;
    }
    if (m_size >= m_capacity) {
        // Only a hit nearer than the farthest one held takes its place.
        if (hit.fraction < std::min(m_earlyOut, m_hits[0].fraction)) {
            RemoveFarthest();
            Insert(hit);
            m_earlyOut = m_hits[0].fraction;
        }
        if (stopWhenFull != 0)
            m_stopped = true;
        return;
    }
    Insert(hit);
    // Once full, nothing beyond the farthest hit held can be kept: the kit may stop there.
    if (m_size == m_capacity)
        m_earlyOut = m_hits[0].fraction;
}

void PrioritisingHitCollector::Insert(const kit::QueryHit& hit)
{
    int32_t i = m_size++;
    m_hits[i] = hit;
    while (i > 0) {
        const int32_t parent = (i - 1) / 2;
        if (m_hits[parent].fraction > m_hits[i].fraction)
            break;
        std::swap(m_hits[parent], m_hits[i]);
        i = parent;
    }
    m_count = m_size;
}

void PrioritisingHitCollector::RemoveFarthest()
{
    if (m_size == 0)
        return;
    m_hits[0] = m_hits[--m_size];
    int32_t i = 0;
    for (;;) {
        const int32_t left = 2 * i + 1;
        if (left >= m_size)
            break;
        const int32_t right = left + 1;
        const int32_t child = right < m_size && m_hits[right].fraction > m_hits[left].fraction ? right : left;
        if (m_hits[child].fraction <= m_hits[i].fraction)
            break;
        std::swap(m_hits[child], m_hits[i]);
        i = child;
    }
    m_count = m_size;
}

int32_t PrioritisingHitCollector::Order()
{
    m_size = OrderPrioritisedHits(groups, m_hits, m_size);
    m_count = m_size;
    return m_size;
}

int32_t OrderPrioritisedHits(const HitPriorityGroups& groups, kit::QueryHit* hits, int32_t count)
{
    if (count <= 0)
        return 0;
    auto byFraction = [](const kit::QueryHit& a, const kit::QueryHit& b) { return a.fraction < b.fraction; };
    auto byRank = [&groups](const kit::QueryHit& a, const kit::QueryHit& b) {
        const int32_t ra = groups.RankOf(a.word);
        const int32_t rb = groups.RankOf(b.word);
        return ra != rb ? ra < rb : a.fraction < b.fraction;
    };
    std::sort(hits, hits + count, byFraction);
    const bool ranked = groups.count == 2 && !groups.SecondOvertaken();
    if (groups.closestBodyOnly != 0) {
        const kit::BodyId body = hits[0].body;
        count = static_cast<int32_t>(
            std::stable_partition(hits, hits + count, [body](const kit::QueryHit& h) { return h.body == body; }) - hits);
        if (groups.count > 0)
            std::sort(hits, hits + count, byRank);
        return count;
    }
    if (ranked)
        std::sort(hits, hits + count, byRank);
    return count;
}

int32_t OrderPrioritisedHits(const HitPriorityGroups& groups, QueryHitArray& hits)
{
    if (hits.Size() == 0)
        return 0;
    const int32_t kept = OrderPrioritisedHits(groups, &hits[0], hits.Size());
    hits.Truncate(kept);
    return kept;
}
