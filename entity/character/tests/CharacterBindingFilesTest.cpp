#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entity/character/CharacterBindingFiles.h"

namespace {

std::vector<uint8_t> TimelineList(int32_t count, const std::vector<std::string>& names, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data() + 4, &count, 4);
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(bytes.data() + 8 + 128 * i, names[i].c_str(), names[i].size() + 1);
    }
    return bytes;
}

TEST(CharacterBindingFilesTest, ATimelineListCountIsLimitedToTheSlotsItsBytesHold)
{
    const struct {
        int32_t count;
        size_t size;
        uint32_t readable;
        const char* why;
    } cases[] = {
        {2, 8 + 256, 2, "two whole slots"},
        {1000, 8 + 256, 2, "a count far beyond the file"},
        {3, 8 + 256 + 127, 2, "a third slot cut short"},
        {-1, 8 + 256, 0, "a negative count"},
        {2, 7, 0, "no header"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = TimelineList(c.count, {"a.anmb", "b.anmb"}, c.size < 264 ? 264 : c.size);
        EXPECT_EQ(CountTimelineListNames(bytes.data(), c.size), c.readable) << c.why;
    }
    const std::vector<uint8_t> bytes = TimelineList(2, {"a.anmb", "b.anmb"}, 264);
    EXPECT_STREQ(GetTimelineListName(bytes.data(), bytes.size(), 1), "b.anmb");
    EXPECT_EQ(GetTimelineListName(bytes.data(), bytes.size(), 2), nullptr);
}

TEST(CharacterBindingFilesTest, ATimelineNameWithoutItsEndInsideTheSlotIsSkipped)
{
    std::vector<uint8_t> bytes = TimelineList(2, {"a.anmb", "b.anmb"}, 264);
    std::memset(bytes.data() + 8, 'x', 128);
    EXPECT_EQ(GetTimelineListName(bytes.data(), bytes.size(), 0), nullptr);
    EXPECT_STREQ(GetTimelineListName(bytes.data(), bytes.size(), 1), "b.anmb");
}

std::vector<uint8_t> LocatorRecordBytes(uint32_t id, int32_t nameAt, const char* name)
{
    std::vector<uint8_t> bytes(64, 0);
    std::memcpy(bytes.data(), &id, 4);
    std::memcpy(bytes.data() + 4, &nameAt, 4);
    const float position[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(bytes.data() + 8, position, 12);
    if (nameAt >= 32 && nameAt < 64) {
        std::memcpy(bytes.data() + nameAt, name, std::min<size_t>(std::strlen(name) + 1, 64 - static_cast<size_t>(nameAt)));
    }
    return bytes;
}

TEST(CharacterBindingFilesTest, LocatorRecordsAreReadOnlyWhereTheyAreWholeAndNamedInside)
{
    std::vector<uint8_t> file;
    for (const auto& record : {LocatorRecordBytes(1011, 40, "n_center"), LocatorRecordBytes(2, 1000, "far"),
                               LocatorRecordBytes(3, -8, "before"), LocatorRecordBytes(4, 56, "n_too_long_name"),
                               LocatorRecordBytes(1201, 32, "n_voice")}) {
        file.insert(file.end(), record.begin(), record.end());
    }
    file.resize(file.size() + 40, 0);  // a cut record at the end
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    const uint32_t visited = ForEachLocatorRecord(file.data(), file.size(), [&](const LocatorFileRecord& record) {
        ids.push_back(record.id);
        names.push_back(record.name);
    });
    EXPECT_EQ(visited, 2u);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1011, 1201}));
    EXPECT_EQ(names, (std::vector<std::string>{"n_center", "n_voice"}));
    EXPECT_EQ(ForEachLocatorRecord(file.data(), 63, [](const LocatorFileRecord&) {}), 0u);
    EXPECT_EQ(ForEachLocatorRecord(nullptr, 640, [](const LocatorFileRecord&) {}), 0u);
}

}  // namespace
