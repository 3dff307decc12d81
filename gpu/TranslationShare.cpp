#include "gpu/TranslationShare.h"

#include <algorithm>
#include <cstring>

namespace {
bool IsSplitPoint(const PacketEntry& entry)
{
    if (entry.packet == nullptr)
        return false;
    uint32_t type = 0;
    std::memcpy(&type, entry.packet, sizeof(type));
    return type == kSplitPointPacketType;
}

// The first split point in [from, to), or `none`.
uint32_t FindSplitPoint(const PacketEntry* entries, uint32_t from, uint32_t to, uint32_t none)
{
    for (uint32_t i = from; i < to; ++i)
        if (IsSplitPoint(entries[i]))
            return i;
    return none;
}
}  // namespace

void ChooseTranslationShare(const PacketEntry* entries, uint32_t n, uint32_t worker, uint32_t workers,
                            uint32_t* start, uint32_t* end)
{
    if (workers <= 1) {
        *start = 0;
        *end = n;
        return;
    }
    if (worker + 1 >= workers) {
        *start = *end = n;
        return;
    }
    const uint64_t parts = workers - 1;
    const auto boundary = [n, parts](uint64_t i) { return static_cast<uint32_t>(i * n / parts); };
    *start = worker == 0 ? 0 : FindSplitPoint(entries, boundary(worker), boundary(worker + 1), n);
    if (worker + 2 == workers) {
        *end = n;
        return;
    }
    *end = FindSplitPoint(entries, std::max(boundary(worker + 1), *start), n, n);
}
