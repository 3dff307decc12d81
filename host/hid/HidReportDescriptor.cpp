#include "host/hid/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace host {

namespace {

constexpr int kInputKind = 0;
constexpr int kOutputKind = 1;
constexpr int kFeatureKind = 2;

struct GlobalState {
    uint16_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// Usages of the current main item: (page, usage); a 4-byte usage carries its own page.
struct LocalState {
    std::vector<std::pair<uint16_t, uint16_t>> usages;
};

}  // namespace

bool ParseHidReportDescriptor(const uint8_t* bytes, size_t size, HidCaps* caps, std::vector<HidValueCap>* featureValues)
{
    GlobalState global;
    std::vector<GlobalState> stack;
    LocalState local;
    std::map<std::pair<int, uint8_t>, uint64_t> reportBits;
    std::vector<HidValueCap> values;
    size_t at = 0;
    while (at < size) {
        const uint8_t prefix = bytes[at++];
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (size - at < 2 || size - at - 2 < bytes[at])
                return false;
            at += 2 + bytes[at];
            continue;
        }
        const size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (size - at < dataSize)
            return false;
        uint32_t data = 0;
        for (size_t i = 0; i < dataSize; ++i)
            data |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += dataSize;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 0) {  // main
            const int kind = tag == 0x8 ? kInputKind : tag == 0x9 ? kOutputKind : tag == 0xB ? kFeatureKind : -1;
            if (kind >= 0) {
                const uint64_t bits = static_cast<uint64_t>(global.reportSize) * global.reportCount;
                reportBits[{kind, global.reportId}] += bits;
                const bool constant = (data & 1) != 0;
                if (kind == kFeatureKind && !constant && global.reportSize > 1 && global.reportCount > 0) {
                    if (local.usages.size() <= 1) {
                        const auto usage = local.usages.empty() ? std::make_pair(global.usagePage, uint16_t{0}) : local.usages[0];
                        values.push_back({usage.first, usage.second, global.reportId, static_cast<uint16_t>(std::min<uint32_t>(global.reportCount, 0xFFFF))});
                    } else {
                        // Each listed usage is one value; the last takes what the count leaves.
                        const size_t n = std::min<size_t>(local.usages.size(), global.reportCount);
                        for (size_t i = 0; i < n; ++i) {
                            const uint32_t count = i + 1 == n ? global.reportCount - static_cast<uint32_t>(n - 1) : 1;
                            values.push_back({local.usages[i].first, local.usages[i].second, global.reportId, static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF))});
                        }
                    }
                }
            }
            local = {};
        } else if (type == 1) {  // global
            switch (tag) {
            case 0x0: global.usagePage = static_cast<uint16_t>(data); break;
            case 0x7: global.reportSize = data; break;
            case 0x8: global.reportId = static_cast<uint8_t>(data); break;
            case 0x9: global.reportCount = data; break;
            case 0xA: stack.push_back(global); break;
            case 0xB:
                if (stack.empty())
                    return false;
                global = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
            if (global.reportSize > 0xFFFF || global.reportCount > 0xFFFF)
                return false;
        } else if (type == 2) {  // local
            if (tag == 0x0 || tag == 0x1) {
                const uint16_t page = dataSize == 4 ? static_cast<uint16_t>(data >> 16) : global.usagePage;
                if (local.usages.size() < 1024)
                    local.usages.emplace_back(page, static_cast<uint16_t>(data));
            }
        }
    }
    HidCaps result;
    for (const auto& [key, bits] : reportBits) {
        const uint64_t length = (bits + 7) / 8 + 1;  // the id byte is counted whether ids are used or not
        const uint16_t clamped = static_cast<uint16_t>(std::min<uint64_t>(length, 0xFFFF));
        uint16_t* target = key.first == kInputKind ? &result.inputReportLength : key.first == kOutputKind ? &result.outputReportLength : &result.featureReportLength;
        *target = std::max(*target, clamped);
    }
    if (caps != nullptr)
        *caps = result;
    if (featureValues != nullptr)
        *featureValues = std::move(values);
    return true;
}

}  // namespace host
