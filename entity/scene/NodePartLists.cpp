#include "entity/scene/NodePartLists.h"

namespace {

// Capacities of the category-3 lists by sub-kind index (0: not filed).
constexpr uint32_t kSubKindCapacity[NodePartLists::kSubKindCount] = {
    0,  // 112, 113, 134, 135
    0,  // 173
    4,  // 161
    4,  // 201
    0,  // 148
    4,  // 180
    4,  // 182
    1,  // 105
    2,  // 144
    4,  // 157
    1,  // 194
    1,  // 200
    4,  // 202
    1,  // 179
    1,  // 216
    1,  // 218
    4,  // 130
};
constexpr uint32_t kCategoryCapacity[4] = {1, 512, 1, 1};  // categories 5, 6, 9, 10

const std::vector<NodePartEntry> kNoEntries;

}  // namespace

int32_t NodePartLists::ListOfSubKind(uint32_t subKindIndex)
{
    if (subKindIndex >= kSubKindCount || kSubKindCapacity[subKindIndex] == 0) {
        return -1;
    }
    return int32_t(subKindIndex);
}

int32_t NodePartLists::ListOfCategory(uint32_t category)
{
    switch (category) {
    case 5: return int32_t(kSubKindCount);
    case 6: return int32_t(kSubKindCount + 1);
    case 9: return int32_t(kSubKindCount + 2);
    case 10: return int32_t(kSubKindCount + 3);
    default: return -1;
    }
}

uint32_t NodePartLists::Capacity(int32_t list)
{
    if (list < 0 || uint32_t(list) >= kListCount) {
        return 0;
    }
    return uint32_t(list) < kSubKindCount ? kSubKindCapacity[list] : kCategoryCapacity[uint32_t(list) - kSubKindCount];
}

uint32_t NodePartLists::Add(int32_t list, const NodePartEntry& entry)
{
    const uint32_t capacity = Capacity(list);
    if (capacity == 0) {
        return 0;
    }
    auto& slot = m_lists[list];
    if (slot == nullptr) {
        slot = std::make_unique<std::vector<NodePartEntry>>();
    }
    if (slot->size() >= capacity) {
        return capacity;
    }
    slot->push_back(entry);
    return 0;
}

const std::vector<NodePartEntry>& NodePartLists::Get(int32_t list) const
{
    if (list < 0 || uint32_t(list) >= kListCount || m_lists[list] == nullptr) {
        return kNoEntries;
    }
    return *m_lists[list];
}

void NodePartLists::Clear()
{
    for (auto& list : m_lists) {
        list.reset();
    }
}
