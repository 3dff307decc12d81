#pragma once
// A storage system started with the storage queues in use (memory system, test clock, packed
// mode over temporary folders), for the tests of the DirectStorage manager, the decompression
// service and the read paths through the queues.
#include "data/storage/DirectStorageManager.h"
#include "data/storage/tests/TestPack.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

namespace storage_test {

class QueueStorageFixture : public StorageFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
        ASSERT_EQ(InitializeMemoryManager(), kResultOk);
        StopClock();
        ASSERT_EQ(StartClockWithSource(std::make_unique<TestTime>()), kResultOk);
    }
    // Makes and starts the storage system; the queues are in use unless the options say no.
    void StartStorage(StorageStartOptions options = {})
    {
        MakeStorage(true, 3, options);
        ASSERT_EQ(m_storage->Start(options), kResultOk);
        m_manager = GetDirectStorageManager();
    }
    void TearDown() override
    {
        StorageFixture::TearDown();
        StopClock();
        GetMemoryManager()->Terminate();
        DestroyMemoryManager();
        ShutdownMemorySystem();
    }

    DirectStorageManager* m_manager = nullptr;
};

}  // namespace storage_test
