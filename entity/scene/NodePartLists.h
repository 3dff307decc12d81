#pragma once
// The fixed-capacity part lists of a script node: one per placed-object category that scripts
// read (5, 6, 9, 10) and one per sub-kind index of category 3, each allocated on first use. A
// full list refuses further parts. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

struct PlacedObjectPart;

struct NodePartEntry {
    const PlacedObjectPart* part = nullptr;
    uint32_t layoutId = 0;
};

class NodePartLists {
public:
    // Sub-kind indices 0 to 16 of category 3, then the categories 5, 6, 9 and 10.
    static constexpr uint32_t kSubKindCount = 17;
    static constexpr uint32_t kListCount = kSubKindCount + 4;

    // The list of a sub-kind index of category 3, or of a category; -1 when nothing is filed there.
    static int32_t ListOfSubKind(uint32_t subKindIndex);
    static int32_t ListOfCategory(uint32_t category);
    // Entries a list holds at most (0: the list does not exist).
    static uint32_t Capacity(int32_t list);

    // 0 when taken; the list's capacity when it is full (or when `list` files nothing: 0 too).
    uint32_t Add(int32_t list, const NodePartEntry& entry);
    // The entries of a list (empty when it was never used).
    const std::vector<NodePartEntry>& Get(int32_t list) const;
    void Clear();

private:
    std::unique_ptr<std::vector<NodePartEntry>> m_lists[kListCount];
};
