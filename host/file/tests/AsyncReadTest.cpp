#include "host/file/AsyncRead.h"
#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(AsyncReadTest, RequestsCompleteOnTheIoThread)
{
    test::TempFolder folder;
    const std::string path = folder.Path("a.bin");
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    FileHandle w = OpenFile(path.c_str(), kAccessWrite, kShareNone, FileCreation::CreateAlways, 0);
    ASSERT_TRUE(WriteFileAt(w, bytes.data(), bytes.size(), 0, nullptr));
    CloseFile(w);

    FileHandle f = OpenFile(path.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, kFileOverlapped);
    ASSERT_NE(f, kInvalidFile);
    std::vector<AsyncRead> reads(8);
    std::vector<std::string> buffers(8, std::string(20000, '\0'));
    for (size_t i = 0; i < reads.size(); ++i) {
        reads[i].file = f;
        reads[i].buffer = buffers[i].data();
        reads[i].size = buffers[i].size();
        reads[i].offset = i * 12000;
        EXPECT_FALSE(StartAsyncRead(&reads[i]));
        EXPECT_EQ(GetLastFileError(), kErrorIoPending);
    }
    for (size_t i = 0; i < reads.size(); ++i) {
        size_t got = 0;
        ASSERT_TRUE(GetAsyncReadResult(&reads[i], &got, true));
        const size_t expected = std::min<size_t>(20000, bytes.size() - reads[i].offset);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(buffers[i].substr(0, got), bytes.substr(reads[i].offset, got));
    }
    CloseFile(f);
}

TEST(AsyncReadTest, RefusalsAndErrors)
{
    AsyncRead read;
    EXPECT_FALSE(StartAsyncRead(&read));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidHandle);
    size_t got = 1;
    EXPECT_FALSE(GetAsyncReadResult(&read, &got, false));  // never started
    EXPECT_EQ(GetLastFileError(), kErrorInvalidParameter);

    // A bad descriptor fails on the I/O thread and reports its error at completion.
    char c;
    read.file = 1000000;
    read.buffer = &c;
    read.size = 1;
    EXPECT_FALSE(StartAsyncRead(&read));
    EXPECT_FALSE(GetAsyncReadResult(&read, &got, true));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidHandle);
    EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace host
