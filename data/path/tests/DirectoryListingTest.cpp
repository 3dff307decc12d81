#include "data/path/DirectoryListing.h"
#include "data/path/FileHelpers.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"
#include "host/file/tests/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

void Touch(const std::string& path)
{
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, 0, host::FileCreation::CreateAlways, 0);
    ASSERT_NE(f, host::kInvalidFile);
    host::CloseFile(f);
}

TEST(DirectoryListingTest, FilesAndFoldersWithoutDotEntries)
{
    host::test::TempFolder folder;
    const std::string root = folder.Path("Saves");  // upper case: the name must keep its case
    ASSERT_TRUE(host::CreateFolder(root.c_str()));
    Touch(root + "/One.bin");
    Touch(root + "/two.bin");
    ASSERT_TRUE(host::CreateFolder((root + "/Sub").c_str()));

    DirectoryListing listing;
    ASSERT_EQ(listing.List(root.c_str()), kResultOk);
    EXPECT_EQ(listing.Pattern(), root + "/*.*");
    auto files = listing.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{root + "/One.bin", root + "/two.bin"}));
    EXPECT_EQ(listing.Directories(), std::vector<std::string>{root + "/Sub"});
    EXPECT_EQ(listing.AllDirectories(), std::vector<std::string>{root + "/Sub"});

    DirectoryListing missing;
    EXPECT_EQ(missing.List(folder.Path("none").c_str()), SystemErrorResult(host::kErrorFileNotFound));
}

}  // namespace
