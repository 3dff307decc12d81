#include "gameplay/MagicDependencies.h"

#include <cstdio>
#include <cstring>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"

namespace {

constexpr uint64_t kDependencyHeaderSize = 8;
constexpr uint64_t kDependencyEntrySize = 12;
constexpr uint64_t kDependencyRecordSize = 8;
constexpr uint32_t kDependencyRowMask = 0x00FFFFFFu;
constexpr size_t kDependencyPathSize = 256;
constexpr Result kDependencyBadArgument = ResultCode(0x96000002);

uint32_t DependencyWordAt(const uint8_t* bytes, uint64_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + at, sizeof(value));
    return value;
}

// The origin id a record names, 0 for a kind that names none.
uint32_t DependencyKey(uint32_t kind, uint32_t rowId)
{
    switch (kind) {
    case 1:
        return (3u << 24) | (rowId & kDependencyRowMask);
    case 2:
        return (1u << 24) | (rowId & kDependencyRowMask);
    default:
        return 0;
    }
}

// Where entry i's record starts, or -1 when the record does not lie wholly inside the file.
int64_t DependencyRecordAt(const uint8_t* bytes, uint64_t size, uint64_t entry)
{
    const uint64_t entryAt = kDependencyHeaderSize + kDependencyEntrySize * entry;
    const auto offset = static_cast<int32_t>(DependencyWordAt(bytes, entryAt + 4));
    const int64_t recordAt = static_cast<int64_t>(entryAt) + offset;
    if (recordAt < 0 || static_cast<uint64_t>(recordAt) > size || size - static_cast<uint64_t>(recordAt) < kDependencyRecordSize) {
        return -1;
    }
    return recordAt;
}

}  // namespace

Result MakeDependencyPath(ResourcePath& out, const char* resourcePath)
{
    out.Clear();
    if (resourcePath == nullptr || resourcePath[0] == '\0') {
        return kDependencyBadArgument;
    }
    ResourcePath source(resourcePath);
    if (source.IsEmpty()) {
        return kDependencyBadArgument;
    }
    char text[kDependencyPathSize];
    const int written = std::snprintf(text, sizeof(text), "%s/%.*s.dep", source.Folder(),
                                      static_cast<int>(source.FileNameLength()), source.FileName());
    if (written < 0 || static_cast<size_t>(written) >= sizeof(text)) {
        return kResultTruncated;
    }
    out.Assign(text);
    return kResultOk;
}

Result ParseDependencyFile(const uint8_t* bytes, uint64_t size, DependencyList* list)
{
    if (bytes == nullptr || size < 4) {
        return kResultDependencyFileShort;
    }
    if (static_cast<int32_t>(DependencyWordAt(bytes, 0)) < 0) {
        return kResultOk;
    }
    if (size < kDependencyHeaderSize) {
        return kResultDependencyFileShort;
    }
    const uint64_t count = DependencyWordAt(bytes, 4);
    if (count > (size - kDependencyHeaderSize) / kDependencyEntrySize) {
        return kResultDependencyFileDamaged;
    }
    // The whole file is checked before anything is appended, so a damaged one adds nothing.
    for (uint64_t i = 0; i < count; ++i) {
        if (DependencyRecordAt(bytes, size, i) < 0) {
            return kResultDependencyFileDamaged;
        }
    }
    if (list == nullptr) {
        return kResultOk;
    }
    for (uint64_t i = 0; i < count && list->count < DependencyList::kMaxKeys; ++i) {
        const auto at = static_cast<uint64_t>(DependencyRecordAt(bytes, size, i));
        const uint32_t key = DependencyKey(DependencyWordAt(bytes, at), DependencyWordAt(bytes, at + 4));
        if (key != 0) {
            list->keys[list->count++] = key;
        }
    }
    return kResultOk;
}

Result ReadDependencyList(const char* resourcePath, DependencyList* list)
{
    ResourcePath path;
    const Result made = MakeDependencyPath(path, resourcePath);
    if (Failed(made)) {
        return made;
    }
    if (g_resourceCache == nullptr) {
        return kResultOk;
    }
    Resource* file = g_resourceCache->FindByPath(path);
    if (file == nullptr) {
        return kResultOk;
    }
    const Result parsed = ParseDependencyFile(file->GetData(), file->GetDataSize(), list);
    file->Release();
    if (Failed(parsed)) {
        return ReportResultFormat("ReadDependencyList", nullptr, parsed, kLevelError, "damaged dependency file %s", path.Text());
    }
    return kResultOk;
}
