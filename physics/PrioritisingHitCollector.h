#pragma once
// PrioritisingHitCollector: a kit collector that keeps the nearest hits of a cast, at most its
// capacity (16 for the detailed cast, 10 for the single casts), in a bounded max-heap whose
// farthest hit feeds the kit's early-out. Given two layer groups it prefers the first: the
// hits of the second are dropped as soon as one hit of the first arrives. Belongs to the
// calling thread for one cast.
#include "host/kit/kit_query.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

class QueryHitArray;

// Up to two query words, the first preferred. Bit 30 of a word marks that group overtaken
// (the first group has been hit, so the second no longer counts).
struct HitPriorityGroups {
    static constexpr CollisionFilterWord kOvertaken = 0x40000000;

    enum class Answer { Refuse, Admit, Restart };

    CollisionFilterWord words[2] = {0, 0};
    int32_t count = 0;
    uint8_t closestBodyOnly = 0;

    // Judges a hit reported with the filter word `word`. Restart: the first hit of the
    // preferred group; what was held before it is to be forgotten.
    Answer Admit(CollisionFilterWord word);
    // The index of the first group sharing a layer with `word`; -1 (ranked first) for none.
    int32_t RankOf(CollisionFilterWord word) const;
    bool SecondOvertaken() const { return (words[1] & kOvertaken) != 0; }
    // Clears the overtaken marks (bits 30 and 31 of both words).
    void ClearMarks();
};

class PrioritisingHitCollector final : public kit::HitCollector {
public:
    static constexpr int32_t kMaxCapacity = 16;

    // `capacity` between 1 and 16.
    explicit PrioritisingHitCollector(int32_t capacity = kMaxCapacity);

    void AddHit(const kit::QueryHit& hit) override;
    void Reset() override;

    // Drops hits at fraction 0 (the shape starts inside the body) whose point lies outside
    // [minY, maxY].
    void SetVerticalLimit(float minY, float maxY);

    HitPriorityGroups groups;
    uint8_t stopWhenFull = 0;

    int32_t Size() const { return m_size; }
    const kit::QueryHit& Hit(int32_t i) const { return m_hits[i]; }
    kit::QueryHit* Hits() { return m_hits; }
    int32_t Offered() const { return m_offered; }
    // The hits in the order of OrderPrioritisedHits; the count that remains.
    int32_t Order();

private:
    void Insert(const kit::QueryHit& hit);
    void RemoveFarthest();

    kit::QueryHit m_hits[kMaxCapacity];
    int32_t m_capacity;
    int32_t m_size = 0;
    int32_t m_offered = 0;
    uint8_t m_verticalLimit = 0;
    float m_maxY = 0.0f;
    float m_minY = 0.0f;
};

// Orders collected hits in place: by fraction; with two groups of which the second is not
// overtaken, by group rank first; with the closest-body-only switch, only the hits on the
// nearest hit's body remain (then by rank, then fraction). Returns the count that remains.
int32_t OrderPrioritisedHits(const HitPriorityGroups& groups, kit::QueryHit* hits, int32_t count);
int32_t OrderPrioritisedHits(const HitPriorityGroups& groups, QueryHitArray& hits);
