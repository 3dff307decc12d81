// Fuzz target: a magic dependency file as entity creation reads it. The parse must stay inside
// the file's bytes, never grow the list past its room, and leave the list untouched when it
// reports the file damaged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameplay/MagicDependencies.h"
#include "tools/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte says how full the list already is; a copy of exactly the rest is the file,
    // so that any read beyond it is caught.
    const uint32_t already = data[0] % (DependencyList::kMaxKeys + 1);
    std::vector<uint8_t> file(data + 1, data + size);
    DependencyList list;
    for (uint32_t i = 0; i < already; ++i) {
        list.keys[list.count++] = 0xA5000000u | i;
    }
    const DependencyList before = list;
    const Result result = ParseDependencyFile(file.empty() ? nullptr : file.data(), file.size(), &list);
    FuzzCheck(list.count <= DependencyList::kMaxKeys);
    FuzzCheck(list.count >= before.count);
    FuzzCheck(std::memcmp(list.keys, before.keys, sizeof(uint32_t) * before.count) == 0);
    if (Failed(result)) {
        FuzzCheck(list.count == before.count);
    }
    for (uint32_t i = before.count; i < list.count; ++i) {
        const uint32_t kind = list.keys[i] >> 24;
        FuzzCheck(kind == 1 || kind == 3);
    }
    return 0;
}
