#include "entity/character/CharacterBindingFiles.h"

#include <cstring>

namespace {

constexpr uint64_t kTimelineListHeader = 8;
constexpr uint64_t kTimelineNameSlot = 128;

}  // namespace

bool ReadLocatorRecord(const uint8_t* data, uint64_t size, uint64_t at, LocatorFileRecord* out)
{
    if (data == nullptr || at + kLocatorRecordSize > size) {
        return false;
    }
    const uint8_t* record = data + at;
    int32_t nameOffset;
    std::memcpy(&out->id, record, 4);
    std::memcpy(&nameOffset, record + 4, 4);
    std::memcpy(out->position, record + 8, 12);
    std::memcpy(out->rotation, record + 20, 12);
    if (nameOffset < 0 || static_cast<uint64_t>(nameOffset) >= kLocatorRecordSize) {
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(record + nameOffset);
    if (std::memchr(name, '\0', kLocatorRecordSize - static_cast<uint64_t>(nameOffset)) == nullptr) {
        return false;
    }
    out->name = name;
    return true;
}

uint32_t CountTimelineListNames(const uint8_t* data, uint64_t size)
{
    if (data == nullptr || size < kTimelineListHeader) {
        return 0;
    }
    int32_t count;
    std::memcpy(&count, data + 4, 4);
    if (count <= 0) {
        return 0;
    }
    const uint64_t room = (size - kTimelineListHeader) / kTimelineNameSlot;
    return static_cast<uint32_t>(static_cast<uint64_t>(count) < room ? static_cast<uint64_t>(count) : room);
}

const char* GetTimelineListName(const uint8_t* data, uint64_t size, uint32_t i)
{
    if (i >= CountTimelineListNames(data, size)) {
        return nullptr;
    }
    const auto* slot = reinterpret_cast<const char*>(data + kTimelineListHeader + kTimelineNameSlot * i);
    return std::memchr(slot, '\0', kTimelineNameSlot) != nullptr ? slot : nullptr;
}
