#include "ui/UiRequestJob.h"

#include "platform/memory/BlockAllocator.h"
#include "platform/memory/MallocAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A job pool of two blocks over a buffer of the test's own.
class UiRequestJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(backing.Initialize(nullptr, 0, nullptr, nullptr), kResultOk);
        ASSERT_EQ(pool.Initialize(nullptr, kLockOwned, nullptr, &backing), kResultOk);
        ASSERT_EQ(pool.Configure(memory.size(), kBlock, memory.data(), 0), kResultOk);
    }
    void TearDown() override { pool.Terminate(); }

    static constexpr uint64_t kBlock = 64;
    alignas(64) std::vector<uint8_t> memory = std::vector<uint8_t>(2 * kBlock);
    MallocAllocator backing;
    BlockAllocator pool;
    UiRequest* request = reinterpret_cast<UiRequest*>(uintptr_t{0x1000});
};

}  // namespace

TEST_F(UiRequestJobTest, SlotReleaseClearsTheSlotAndTheLastFreesIntoThePool)
{
    static_assert(sizeof(UiRequestJob) <= kBlock);
    UiRequestJob* slot = UiRequestJob::Create(&pool, request);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(pool.GetBlocksInUse(), 1u);
    EXPECT_EQ(slot->GetRequest(), request);
    EXPECT_EQ(slot->GetRuntimeType()->base, &RefCountedObject::s_runtimeType);

    UiRequestJob* other = slot;
    other->AddRef();
    ReleaseUiRequestJob(&slot);
    EXPECT_EQ(slot, nullptr);  // cleared though the job lives on
    EXPECT_EQ(pool.GetBlocksInUse(), 1u);
    EXPECT_EQ(other->GetRequest(), request);

    ReleaseUiRequestJob(&other);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(pool.GetBlocksInUse(), 0u);
}

TEST_F(UiRequestJobTest, NullSlotAndFullPool)
{
    UiRequestJob* slot = nullptr;
    ReleaseUiRequestJob(&slot);
    EXPECT_EQ(slot, nullptr);

    UiRequestJob* a = UiRequestJob::Create(&pool, request);
    UiRequestJob* b = UiRequestJob::Create(&pool, request);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(UiRequestJob::Create(&pool, request), nullptr);
    EXPECT_EQ(b->Release(), 1);  // the job's own release, without a slot
    EXPECT_EQ(pool.GetBlocksInUse(), 1u);
    ReleaseUiRequestJob(&a);
    EXPECT_EQ(pool.GetBlocksInUse(), 0u);
}
