#include "entity/scene/PlacedObjectCollector.h"

#include "world/PlacedObjectRegistry.h"

int32_t PlacedObjectCategory(const PlacedObjectPart& part)
{
    const uint32_t kind = part.GetKind();
    switch (kind) {
    case 2013:
    case 2028:
    case 3003:
    case 2012:
        return 0;
    case 1015:
        return 2;
    case 2004:
    case 2017:
        return 3;
    case 3015:
        return 8;
    default:
        break;
    }
    if (part.isCharacterSpawn || part.isObjectSpawn) {
        return 1;
    }
    if (kind != 2003) {
        return -1;
    }
    switch (part.GetSubKind()) {
    case 1:
    case 13: return 4;
    case 17: return 5;
    case 19: return 6;
    case 4:
    case 5: return 7;
    case 21: return 9;
    case 2: return 10;
    default: return -1;
    }
}

uint32_t PlacedObjectSubKindIndex(uint32_t subKind)
{
    struct Pair {
        uint32_t subKind;
        uint32_t index;
    };
    static constexpr Pair kTable[] = {{105, 7},  {112, 0},  {113, 0},  {134, 0},  {135, 0},  {130, 16}, {144, 8},
                                      {148, 4},  {157, 9},  {161, 2},  {173, 1},  {179, 13}, {180, 5},  {182, 6},
                                      {194, 10}, {200, 11}, {201, 3},  {202, 12}, {216, 14}, {218, 15}};
    for (const Pair& pair : kTable) {
        if (pair.subKind == subKind) {
            return pair.index;
        }
    }
    return PlacedObjectCollector::kSubKindNone;
}

void CategorizePart(PlacedObjectReceiver* const* receivers, const PlacedObjectPart* part)
{
    if (part == nullptr) {
        return;
    }
    const int32_t category = PlacedObjectCategory(*part);
    if (category >= 0 && receivers[category] != nullptr) {
        receivers[category]->Add(uint32_t(category), part);
    }
}

void ForEachGroupPart(PlacedObjectReceiver* const* receivers, uint32_t groupId)
{
    const std::vector<uint32_t>* members =
        g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindGroup(groupId) : nullptr;
    if (members == nullptr) {
        return;
    }
    for (uint32_t layoutId : *members) {
        CategorizePart(receivers, g_placedObjectRegistry->FindPartChecked(layoutId));
    }
}

uint32_t DifficultySpawnIndex(bool stageMode, uint32_t difficultyLevel)
{
    if (stageMode) {
        return difficultyLevel == 4 ? 0u : 1u;
    }
    if (difficultyLevel == 3) {
        return 2;
    }
    return difficultyLevel == 2 ? 1u : 0u;
}

PlacedObjectCollector::PlacedObjectCollector() = default;

void PlacedObjectCollector::SetFilter(const PlacedObjectFilter& filter)
{
    m_entries.reserve(522);
    m_filter = filter;
    for (uint32_t category = 0; category < kPlacedObjectCategoryCount; ++category) {
        m_receivers[category] = (filter.categoryMask >> category & 1u) != 0 ? this : nullptr;
    }
}

void PlacedObjectCollector::Add(uint32_t category, const PlacedObjectPart* part)
{
    CollectedPart entry;
    entry.part = part;
    entry.category = int32_t(category);
    if (part != nullptr) {
        entry.layoutId = part->placementRecord != nullptr ? part->GetLayoutId() : kInvalidLayoutId;
    }
    if (Accepts(entry)) {
        m_entries.push_back(entry);
    }
}

bool PlacedObjectCollector::Accepts(const CollectedPart& entry) const
{
    const uint32_t category = uint32_t(entry.category);
    if (category >= kPlacedObjectCategoryCount || (m_filter.categoryMask >> category & 1u) == 0) {
        return false;
    }
    if (category == 1) {
        if (!m_filter.spawnTestEnabled) {
            return true;
        }
        if (entry.part == nullptr) {
            return false;
        }
        if (entry.part->isCharacterSpawn) {
            return m_filter.spawnTestIndex < 3 && entry.part->spawnTests[m_filter.spawnTestIndex];
        }
        return true;
    }
    if (category == 3) {
        const uint32_t index = entry.part != nullptr ? PlacedObjectSubKindIndex(entry.part->GetSubKind()) : kSubKindNone;
        return index != kSubKindNone && (m_filter.subKindMask >> index & 1u) != 0;
    }
    return true;
}

void PlacedObjectCollector::CollectGroup(uint32_t groupId, uint32_t* first, uint32_t* count)
{
    const size_t before = m_entries.size();
    ForEachGroupPart(m_receivers, groupId);
    *first = uint32_t(before);
    *count = uint32_t(m_entries.size() - before);
}
