#pragma once
// A test fixture over a fresh software device: three queues, a fence and helpers to make
// resources and lists. The validator is on: teardown expects zero errors, so a negative test
// takes the errors it provokes (TakeErrors) and checks them. Every object made through the
// helpers is released at teardown, and the device must then have no live objects.
#include "host/gpu/Allocator.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::gpu::testing {

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = Device::Create();
        direct = Keep(MakeQueue(CommandListType::kDirect));
        compute = Keep(MakeQueue(CommandListType::kCompute));
        copy = Keep(MakeQueue(CommandListType::kCopy));
        ASSERT_EQ(device->CreateFence(0, 0, &fence), kOk);
        Keep(fence);
    }

    void TearDown() override
    {
        device->GetScheduler().SetLag(std::chrono::microseconds(0));
        device->GetScheduler().WaitIdle();
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it)
            (*it)->Release();
        m_kept.clear();
        EXPECT_EQ(device->LiveObjectCount(), 0u);
        for (const std::string& error : device->GetValidator().TakeErrors())
            ADD_FAILURE() << "validator: " << error;
        device->Release();
    }

    template <class T>
    T* Keep(T* object)
    {
        m_kept.push_back(object);
        return object;
    }

    CommandQueue* MakeQueue(CommandListType type)
    {
        CommandQueue* queue = nullptr;
        EXPECT_EQ(device->CreateCommandQueue({type, 0, 0, 0}, &queue), kOk);
        return queue;
    }

    static ResourceDesc BufferDesc(uint64_t size)
    {
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kBuffer;
        desc.width = size;
        desc.layout = TextureLayout::kRowMajor;
        return desc;
    }

    static ResourceDesc Texture2DDesc(uint32_t width, uint32_t height, uint32_t format, uint16_t mips = 1,
                                      uint16_t arraySize = 1, uint32_t flags = 0)
    {
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kTexture2D;
        desc.width = width;
        desc.height = height;
        desc.depthOrArraySize = arraySize;
        desc.mipLevels = mips;
        desc.format = format;
        desc.flags = flags;
        return desc;
    }

    // A resource the test releases itself (not kept).
    Resource* NewResource(const ResourceDesc& desc, HeapType heap = HeapType::kDefault, uint32_t state = kStateCommon,
                          const char* name = "")
    {
        Resource* resource = nullptr;
        EXPECT_EQ(device->CreateCommittedResource(heap, desc, state, nullptr, &resource), kOk);
        if (resource != nullptr)
            resource->SetName(name);
        return resource;
    }

    Resource* MakeResource(const ResourceDesc& desc, HeapType heap = HeapType::kDefault, uint32_t state = kStateCommon,
                           const char* name = "")
    {
        return Keep(NewResource(desc, heap, state, name));
    }

    // An open list with an allocator of its own.
    CommandList* OpenList(CommandListType type = CommandListType::kDirect, const char* name = "list")
    {
        CommandAllocator* allocator = nullptr;
        EXPECT_EQ(device->CreateCommandAllocator(type, &allocator), kOk);
        Keep(allocator);
        CommandList* list = nullptr;
        EXPECT_EQ(device->CreateCommandList(0, type, allocator, nullptr, &list), kOk);
        list->SetName(name);
        return Keep(list);
    }

    void CloseAndExecute(CommandQueue* queue, CommandList* list)
    {
        EXPECT_EQ(list->Close(), kOk);
        queue->ExecuteCommandLists(1, &list);
    }

    // Signals the fence on the queue and waits on the CPU until the queue got there.
    void Finish(CommandQueue* queue)
    {
        const uint64_t value = ++m_fenceValue;
        queue->Signal(fence, value);
        EXPECT_EQ(fence->SetEventOnCompletion(value, nullptr), kOk);
    }

    std::vector<std::string> TakeErrors() { return device->GetValidator().TakeErrors(); }

    Device* device = nullptr;
    CommandQueue* direct = nullptr;
    CommandQueue* compute = nullptr;
    CommandQueue* copy = nullptr;
    Fence* fence = nullptr;

private:
    std::vector<DeviceObject*> m_kept;
    uint64_t m_fenceValue = 0;
};

// Whether any error mentions `text`.
inline bool AnyErrorMentions(const std::vector<std::string>& errors, const std::string& text)
{
    for (const std::string& error : errors)
        if (error.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace host::gpu::testing
