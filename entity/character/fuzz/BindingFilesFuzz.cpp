// Fuzz target: the locator files and map timeline lists a character's binding reads. The first
// byte picks the kind (even: locator records, odd: timeline list); the rest is the file, copied to
// a block of exactly its size so that any read past it is seen.
#include "entity/character/CharacterBindingFiles.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t fileSize = size - 1;
    std::unique_ptr<uint8_t[]> file(new uint8_t[fileSize == 0 ? 1 : fileSize]);
    std::memcpy(file.get(), data + 1, fileSize);
    if (data[0] % 2 == 0) {
        const uint32_t visited = ForEachLocatorRecord(file.get(), fileSize, [&](const LocatorFileRecord& record) {
            // Every name read ends inside its record.
            const auto* name = reinterpret_cast<const uint8_t*>(record.name);
            FuzzCheck(name >= file.get() && name < file.get() + fileSize);
            FuzzCheck(std::strlen(record.name) < 64);
        });
        FuzzCheck(visited <= fileSize / 64);
    } else {
        const uint32_t count = CountTimelineListNames(file.get(), fileSize);
        FuzzCheck(fileSize < 8 || count <= (fileSize - 8) / 128);
        for (uint32_t i = 0; i <= count; ++i) {
            if (const char* name = GetTimelineListName(file.get(), fileSize, i)) {
                FuzzCheck(std::strlen(name) < 128);
            }
        }
    }
    return 0;
}
