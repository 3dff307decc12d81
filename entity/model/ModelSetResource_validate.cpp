#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "entity/model/FileBytes.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/ModelSetResource.h"

namespace model_set_validation {

using model_bytes::FileSpan;
using model_bytes::I32;
using namespace model_set;

// Bytes of a motion record by its kind (the direction of kind 5 is checked apart).
int64_t MotionRecordSize(int32_t kind)
{
    switch (kind) {
    case 1: return 32;
    case 2: return 20;
    case 3: return 32;
    case 4: return 324;
    case 5: return 32;
    case 6: return 76;
    default: return 4;
    }
}

class Validator {
public:
    explicit Validator(FileSpan file) : m_file(file) {}

    bool Run()
    {
        const uint8_t* d = m_file.data;
        if (!Use(0, kHeaderSize)) {
            return false;
        }
        const int64_t rootTable = I32(d);
        const int32_t rootCount = I32(d + 4);
        if (rootCount < 0 || !Use(rootTable, int64_t{4} * rootCount)) {
            return false;
        }
        int64_t options = 0;
        const int64_t holder = I32(d + 12);
        if (!Use(holder, 4) || !m_file.Follow(holder, holder, &options) || !Use(options, 10)) {
            return false;
        }
        const int64_t binding = I32(d + 16);
        if (binding != 0 && (!Use(binding, 16) || !Ref(binding + 8))) {
            return false;
        }
        const int32_t keyedCount = I32(d + 24);
        if (keyedCount < 0 || (keyedCount > 0 && !Use(I32(d + 20), int64_t{kKeyedRecordSize} * keyedCount))) {
            return false;
        }
        if (!Timelines(I32(d + 8))) {
            return false;
        }
        for (int32_t i = 0; i < rootCount; ++i) {
            if (!Node(rootTable + I32(d + rootTable + 4 * i), 1)) {
                return false;
            }
        }
        return SlotsStandApart();
    }

private:
    using Range = std::pair<int64_t, int64_t>;  // start, end

    // Bytes the loader reads: they must lie within the file, and no run-time slot may lie on
    // them (the loader's writes would change what it reads next).
    bool Use(int64_t at, int64_t length)
    {
        if (!m_file.Holds(at, length)) {
            return false;
        }
        m_used.emplace_back(at, at + length);
        return true;
    }
    bool UseText(int64_t at)
    {
        if (!m_file.HoldsText(at)) {
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(m_file.data + at);
        m_used.emplace_back(at, at + static_cast<int64_t>(std::strlen(text)) + 1);
        return true;
    }
    // A run-time slot the loader writes.
    bool Slot(int64_t at, int64_t length)
    {
        if (!m_file.Holds(at, length)) {
            return false;
        }
        m_slots.emplace_back(at, at + length);
        return true;
    }
    // No slot lies on another slot or on bytes the loader reads.
    bool SlotsStandApart()
    {
        std::sort(m_slots.begin(), m_slots.end());
        for (size_t i = 1; i < m_slots.size(); ++i) {
            if (m_slots[i].first < m_slots[i - 1].second) {
                return false;
            }
        }
        std::sort(m_used.begin(), m_used.end());
        std::vector<int64_t> furthest(m_used.size());
        int64_t end = 0;
        for (size_t i = 0; i < m_used.size(); ++i) {
            end = std::max(end, m_used[i].second);
            furthest[i] = end;
        }
        for (const Range& slot : m_slots) {
            // The used ranges that start before the slot ends overlap it when one reaches past
            // its start.
            const auto after = std::lower_bound(m_used.begin(), m_used.end(), Range{slot.second, INT64_MIN});
            const size_t count = static_cast<size_t>(after - m_used.begin());
            if (count > 0 && furthest[count - 1] > slot.first) {
                return false;
            }
        }
        return true;
    }
    // A string reference at `at` whose text ends within the file.
    bool Ref(int64_t at) { return Use(at, 8) && UseText(at + I32(m_file.data + at + 4)); }
    // The record that the int32 at `field` of `base` points at holds `size` bytes.
    bool Block(int64_t base, int64_t field, int64_t size, int64_t* out)
    {
        return Use(base + field, 4) && m_file.Follow(base + field, base, out) && Use(*out, size);
    }

    bool Timelines(int64_t list)
    {
        const uint8_t* d = m_file.data;
        if (!Use(list, 12)) {
            return false;
        }
        const int64_t records = list + I32(d + list + 4);
        const int32_t count = I32(d + list + 8);
        if (count < 0 || !Use(records, int64_t{kTimelineRecordSize} * count)) {
            return false;
        }
        for (int32_t t = 0; t < count; ++t) {
            if (!Timeline(records + int64_t{kTimelineRecordSize} * t)) {
                return false;
            }
        }
        return true;
    }

    bool Timeline(int64_t record)
    {
        const uint8_t* d = m_file.data;
        const int64_t clips = record + I32(d + record + 4);
        const int32_t clipCount = I32(d + record + 8);
        const int64_t items = record + I32(d + record + 20);
        const int32_t itemCount = I32(d + record + 24);
        if (clipCount < 0 || itemCount < 0 || !Use(clips, int64_t{kClipRecordSize} * clipCount) ||
            !Use(items, int64_t{4} * itemCount)) {
            return false;
        }
        for (int32_t i = 0; i < itemCount; ++i) {
            const int64_t item = items + I32(d + items + 4 * i);
            if (!Use(item, 4) || (I32(d + item) == kKind2002 && !Use(item, 44))) {
                return false;
            }
        }
        for (int32_t c = 0; c < clipCount; ++c) {
            const int64_t clip = clips + int64_t{kClipRecordSize} * c;
            const int32_t type = I32(d + clip + 8);
            const int32_t item = I32(d + clip + 20);
            int64_t payload = 0;
            if (!Block(clip, 28, 4, &payload)) {
                return false;
            }
            bool ok = true;
            switch (type) {
            case 2001:
            case 2011:
            case 2012:
            case 2023: ok = Ref(payload + 16); break;
            case 2005: ok = Ref(payload + 20); break;
            case 2008:
            case 2009:
                ok = Ref(payload + 16) && Ref(payload + 80) && Use(payload + 24, 4) &&
                     UseText(payload + I32(d + payload + 24));
                break;
            case 2013: ok = Ref(payload + 28); break;
            default: break;
            }
            // Clips that look at their item need one.
            if (ok && (type == 2008 || type == 2009 || type == 2020)) {
                ok = item >= 0 && item < itemCount;
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    bool KindFields(int64_t p, int32_t kind)
    {
        const uint8_t* d = m_file.data;
        int64_t block = 0;
        switch (kind) {
        case kKindModel:
            return Slot(p + 88, 4) && Block(p, 92, 24, &block) && Slot(block + 24, 8);
        case kKindModelPart: return Block(p, 104, 8, &block);
        case kKindSkeletonNode: return Slot(p + 92, 4);
        case kKindEffect: return Block(p, 88, 76, &block) && Ref(block + 76);
        case kKind1033:
            return Block(p, 88, 28, &block) && Slot(block + 28, 8) && Use(p + 92, 4) && UseText(p + I32(d + p + 92));
        case kKindAttachedRenderModel:
            return Use(p + 72, 4) && UseText(p + I32(d + p + 72)) && Block(p, 132, 16, &block) && Slot(block + 16, 8);
        case kKindPoint: return Block(p, 72, 20, &block);
        case kKind2004: return Block(p, 96, 48, &block) && Block(p, 92, 32, &block);
        case kKindLocator: return Use(p + 72, 4);
        case kKindMotion: {
            if (!Block(p, 72, 8, &block)) {
                return false;
            }
            const int32_t offset = I32(d + block + 4);
            if (offset == 0) {
                return true;
            }
            const int64_t record = block + offset;
            if (!m_file.Holds(record, 4) || !Use(record, MotionRecordSize(I32(d + record)))) {
                return false;
            }
            int64_t direction = 0;
            return I32(d + record) != 5 || Block(record, 4, 12, &direction);
        }
        default: return true;
        }
    }

    bool Node(int64_t p, uint32_t depth)
    {
        if (depth > kMaxDepth || !Use(p, 64) || !m_visited.insert(p).second) {
            return false;
        }
        const uint8_t* d = m_file.data;
        const int32_t kind = I32(d + p);
        if (!UseText(p + I32(d + p + 60))) {
            return false;
        }
        if (HasResourceSlot(kind) && (!Ref(p + 72) || !Slot(p + 80, 8))) {
            return false;
        }
        if (!KindFields(p, kind)) {
            return false;
        }
        const int32_t children = I32(d + p + 52);
        if (children < 0) {
            return false;
        }
        if (children == 0) {
            return true;
        }
        const int64_t table = p + I32(d + p + 48);
        if (!Use(table, int64_t{4} * children)) {
            return false;
        }
        for (int32_t i = 0; i < children; ++i) {
            if (!Node(table + I32(d + table + 4 * i), depth + 1)) {
                return false;
            }
        }
        return true;
    }

    FileSpan m_file;
    std::unordered_set<int64_t> m_visited;
    std::vector<Range> m_used;
    std::vector<Range> m_slots;
};

}  // namespace model_set_validation

Result ModelSetResource::Validate(const uint8_t* data, uint64_t size)
{
    if (data == nullptr) {
        return kResultModelSetBadFile;
    }
    model_set_validation::Validator validator(model_bytes::FileSpan{data, size});
    return validator.Run() ? 0 : kResultModelSetBadFile;
}
