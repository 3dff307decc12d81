#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/tests/TestPack.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace storage_test {
namespace {

std::atomic<uint64_t> g_available{8ull << 30};
uint64_t Available() { return g_available.load(); }

class StorageThreadTest : public StorageFixture {
protected:
    void SetUp() override
    {
        StopClock();
        TestTime::now = 5000;
        ASSERT_EQ(StartClockWithSource(std::make_unique<TestTime>()), kResultOk);
        StorageSystem::SetAvailableMemoryQuery(&Available);
    }
    void TearDown() override
    {
        StorageFixture::TearDown();
        StorageSystem::SetAvailableMemoryQuery(nullptr);
        StopClock();
    }
};

TEST_F(StorageThreadTest, StartWithoutDeviceKeepsPlainReadsAndStartsTheThreadInPackedModeOnly)
{
    MakeStorage(false);
    EXPECT_EQ(m_storage->Start(StorageStartOptions{}), kResultOk);
    EXPECT_FALSE(m_storage->HasThread());
    EXPECT_FALSE(m_storage->DirectStorageInUse());
    EXPECT_TRUE(GetCpuCopyFlag());
    MakeStorage(true);
    EXPECT_EQ(m_storage->Start(StorageStartOptions{}), kResultOk);
    EXPECT_TRUE(m_storage->HasThread());
    StorageSystem::Destroy();  // stops and joins the thread
    m_storage = nullptr;
}

TEST_F(StorageThreadTest, WakeUpsTrimIdleChunksAndEverythingWhenMemoryIsLow)
{
    MakeStorage(true);
    TestPackBuilder builder("w");
    for (int i = 0; i < 3; ++i) builder.Chunk("f" + std::to_string(i), Bytes(1500, i), i);
    std::vector<uint8_t> header = builder.WriteFile(Content("0000.pac"));
    StoragePack pack;
    ASSERT_EQ(pack.Attach(Content("0000.pac").c_str(), header.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack("w", &pack), kResultOk);
    ASSERT_EQ(m_storage->Start(StorageStartOptions{}), kResultOk);
    auto load = [&] {
        for (int i = 0; i < 3; ++i) {
            StorageFile file;
            ASSERT_TRUE(m_storage->AttachPackedFile(Content("w/f" + std::to_string(i)).c_str(), &file));
            ASSERT_EQ(pack.OpenMember(&file), kResultOk);
            std::vector<uint8_t> out(file.Size());
            ASSERT_EQ(file.Read(out.data(), out.size(), 0, true), kResultOk);
        }
    };
    auto waitFor = [&](uint32_t cached) {
        for (int i = 0; i < 2000 && pack.CachedChunkCount() != cached; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pack.CachedChunkCount();
    };
    load();
    TestTime::now += 2 * kClockUnitsPerSecond;
    m_storage->Wake();
    EXPECT_EQ(waitFor(2), 2u);  // one idle chunk per pack per wake-up
    g_available = 900ull << 20;  // 900 MiB: every idle chunk goes at once
    m_storage->Wake();
    EXPECT_EQ(waitFor(0), 0u);
    g_available = 8ull << 30;
    m_storage->StopThread();
    m_storage->RemovePack(&pack);
}

}  // namespace
}  // namespace storage_test
