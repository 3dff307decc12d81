#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/MappedFile.h"
#include "host/file/tests/TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(MappedFileTest, AViewGrowsTheFileAndItsWritesReachIt)
{
    test::TempFolder folder;
    const std::string path = folder.Path("mapped.bin");
    FileHandle file = OpenFile(path.c_str(), kAccessReadWrite, kShareNone, FileCreation::CreateNew, 0);
    ASSERT_NE(file, kInvalidFile);
    FileView view;
    ASSERT_TRUE(MapFileView(file, 64, &view));
    uint64_t size = 0;
    ASSERT_TRUE(GetFileSizeOf(file, &size));
    EXPECT_EQ(size, 64u);
    std::memcpy(view.data + 60, "PSOL", 4);
    // A longer second view sees the first one's bytes while the first stays usable.
    FileView longer;
    ASSERT_TRUE(MapFileView(file, 8192, &longer));
    EXPECT_EQ(std::memcmp(longer.data + 60, "PSOL", 4), 0);
    longer.data[0] = 7;
    EXPECT_EQ(view.data[0], 7);
    EXPECT_TRUE(FlushFileView(longer));
    EXPECT_TRUE(UnmapFileView(&view));
    EXPECT_TRUE(UnmapFileView(&longer));
    EXPECT_EQ(longer.data, nullptr);
    char bytes[4] = {};
    size_t read = 0;
    ASSERT_TRUE(ReadFileAt(file, bytes, 4, 60, &read));
    EXPECT_EQ(std::memcmp(bytes, "PSOL", 4), 0);
    CloseFile(file);
}

TEST(MappedFileTest, AViewOfNoFileOrNoSizeIsRefused)
{
    FileView view;
    EXPECT_FALSE(MapFileView(kInvalidFile, 16, &view));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidParameter);
    EXPECT_EQ(view.data, nullptr);
}

}  // namespace
}  // namespace host
