#include "tools/content/DependencyFileWriter.h"

#include <cstring>

namespace {

void PutDependencyWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

}  // namespace

std::vector<uint8_t> DependencyFileWriter::Build() const
{
    const size_t entriesAt = 8;
    const size_t recordsAt = entriesAt + 12 * records.size();
    std::vector<uint8_t> bytes(recordsAt + 8 * records.size(), 0);
    PutDependencyWord(bytes, 0, static_cast<uint32_t>(header));
    PutDependencyWord(bytes, 4, static_cast<uint32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t entryAt = entriesAt + 12 * i;
        const size_t recordAt = recordsAt + 8 * i;
        PutDependencyWord(bytes, entryAt + 4, static_cast<uint32_t>(recordAt - entryAt));
        PutDependencyWord(bytes, recordAt, records[i].kind);
        PutDependencyWord(bytes, recordAt + 4, records[i].rowId);
    }
    return bytes;
}
