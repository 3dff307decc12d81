#pragma once
// PlacedObjectCollector: gathers the placed objects of a script's groups from the map, sorts each
// main part into one of eleven categories by its placed-object kind, filters it (category mask,
// the sub-kind mask of category 3, the difficulty spawn test of category 1) and keeps the entries
// that pass in one vector, in group order. Made for a script node's build; main thread only.
#include <cstdint>
#include <vector>

struct PlacedObjectPart;

// Takes the parts of one category.
class PlacedObjectReceiver {
public:
    virtual ~PlacedObjectReceiver() = default;
    virtual void Add(uint32_t category, const PlacedObjectPart* part) = 0;
};

constexpr uint32_t kPlacedObjectCategoryCount = 11;
// The category of a part by its kind and sub-kind; -1 for a part of no category.
int32_t PlacedObjectCategory(const PlacedObjectPart& part);
// The sub-kind index of a category-3 part; 17 when its sub-kind has none.
uint32_t PlacedObjectSubKindIndex(uint32_t subKind);
// Hands the part to the receiver of its category (none: nothing).
void CategorizePart(PlacedObjectReceiver* const* receivers, const PlacedObjectPart* part);
// Categorises the main part of every member of the group of the first layer that is not disabled.
void ForEachGroupPart(PlacedObjectReceiver* const* receivers, uint32_t groupId);
// The spawn test index for the difficulty: 0 at level 4 and 1 otherwise in stage mode; outside it
// 2 at level 3, 1 at level 2, else 0.
uint32_t DifficultySpawnIndex(bool stageMode, uint32_t difficultyLevel);

struct PlacedObjectFilter {
    uint32_t categoryMask = 0x77F;
    uint32_t subKindMask = 0x7FFF;
    uint32_t spawnTestIndex = 0;
    bool spawnTestEnabled = true;
};

struct CollectedPart {
    const PlacedObjectPart* part = nullptr;
    uint32_t layoutId = 0;
    int32_t category = 0;
    int32_t flags = 0;
};

class PlacedObjectCollector final : public PlacedObjectReceiver {
public:
    // The layout id of an entry whose part has no placement record.
    static constexpr uint32_t kInvalidLayoutId = 0xFFFFFFFFu;
    static constexpr uint32_t kSubKindNone = 17;

    PlacedObjectCollector();
    void SetFilter(const PlacedObjectFilter& filter);
    // Makes the entry, runs the category's filter and keeps it unless refused.
    void Add(uint32_t category, const PlacedObjectPart* part) override;
    // Collects the group's parts; the first index and the count of the entries it added.
    void CollectGroup(uint32_t groupId, uint32_t* first, uint32_t* count);
    void Append(const CollectedPart& entry) { m_entries.push_back(entry); }
    void Trim() { m_entries.shrink_to_fit(); }

    const std::vector<CollectedPart>& GetEntries() const { return m_entries; }
    PlacedObjectReceiver* const* GetReceivers() const { return m_receivers; }

private:
    bool Accepts(const CollectedPart& entry) const;

    PlacedObjectReceiver* m_receivers[kPlacedObjectCategoryCount] = {};
    std::vector<CollectedPart> m_entries;
    PlacedObjectFilter m_filter{};
};
