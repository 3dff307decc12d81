#pragma once
// The renderer on the software GPU device, for tests: a general pool of W workers, the GPU
// background pool, a started device with a hidden window, the storage system and resource
// manager over a temporary content folder, and test passes in all 38 slots. Each test pass
// records what the renderer asks of it, and in Record writes one packet (type 20, which the
// device ignores) tagged with its slot and the recorder it ran on.
#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/storage/StorageSystem.h"
#include "gpu/GpuDevice.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "host/clock/HostClock.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/Renderer.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RenderPass.h"
#include "render/core/RenderTaskDispatcher.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace renderer_testing {

// What the passes saw, shared by all of them.
struct PassLog {
    std::mutex lock;
    std::vector<uint32_t> records;  // slots in the order their Record ran
    std::vector<std::thread::id> recordThreads;
    std::atomic<uint32_t> readyQuestions[Renderer::kPassCount] = {};
    std::atomic<uint32_t> finishes[Renderer::kPassCount] = {};
    std::atomic<uint32_t> prepares[Renderer::kPassCount] = {};
    std::atomic<uint32_t> recordViews[Renderer::kPassCount] = {};
    // The pass in this slot answers false when asked whether its resources are ready.
    uint32_t refusingSlot = ~0u;
    // The pass in this slot requests this path during its initialisation.
    uint32_t requestingSlot = ~0u;
    std::string requestedPath;
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        records.clear();
        recordThreads.clear();
    }
    // Everything, counters included (a new test).
    void Reset()
    {
        Clear();
        for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
            readyQuestions[slot] = finishes[slot] = prepares[slot] = recordViews[slot] = 0;
    }
};

inline PassLog& Log()
{
    static PassLog log;
    return log;
}

// The recorder index of the calling thread (32 when it has none).
inline uint32_t RecorderOfThisThread()
{
    const GpuCommandList* list = GpuCommandList::OfCurrentThread();
    for (uint32_t i = 0; i < GpuDevice::kMaxRecorders; ++i)
        if (GpuDevice::Get() != nullptr && GpuDevice::Get()->GetRecorder(i) == list)
            return i;
    return GpuDevice::kMaxRecorders;
}

// The tag a test pass writes: its slot in the value byte, its recorder in the first value.
inline uint64_t TestPassKey(uint32_t slot)
{
    return (uint64_t{0x100} + slot) << 31;
}

class TestPass : public RenderPass {
public:
    explicit TestPass(uint32_t slot) : m_slot(slot) {}
    void Record() override
    {
        PassLog& log = Log();
        {
            std::lock_guard<std::mutex> guard(log.lock);
            log.records.push_back(m_slot);
            log.recordThreads.push_back(std::this_thread::get_id());
        }
        GpuCommandList* list = GpuCommandList::OfCurrentThread();
        if (list == nullptr)
            return;
        list->SetSortKey(TestPassKey(m_slot));
        auto* packet = static_cast<ShadingRatePacket*>(
            list->AllocatePacket(PacketTypeNumber(GpuPacketType::kShadingRate), sizeof(ShadingRatePacket)));
        if (packet == nullptr)
            return;
        packet->value = static_cast<uint8_t>(m_slot);
        packet->reserved = 0;
        packet->values[0] = static_cast<uint16_t>(RecorderOfThisThread());
        packet->values[1] = 0;
        packet->values[2] = 0;
        list->PushPacket(packet);
    }
    void PrepareView(uint32_t) override { ++Log().prepares[m_slot]; }
    void RecordView(uint32_t) override { ++Log().recordViews[m_slot]; }
    void FinishFrame() override { ++Log().finishes[m_slot]; }
    bool OnResourcesReady() override
    {
        ++Log().readyQuestions[m_slot];
        if (m_resource != nullptr && m_resource->GetResultState() != Resource::kResultLoaded)
            return false;
        return m_slot != Log().refusingSlot;
    }
    void Shutdown() override
    {
        if (m_resource != nullptr)
            m_resource->Release();
        m_resource = nullptr;
    }
    bool Initialize()
    {
        if (!InitBase())
            return false;
        if (m_slot == Log().requestingSlot) {
            m_resource = RequestResource(Log().requestedPath.c_str());
            if (m_resource == nullptr)
                return false;
        }
        return true;
    }

private:
    uint32_t m_slot;
    Resource* m_resource = nullptr;
};

template <uint32_t Slot>
RenderPass* CreateTestPass()
{
    return new TestPass(Slot);
}

inline bool InitializeTestPass(Renderer&, RenderPass* pass)
{
    return static_cast<TestPass*>(pass)->Initialize();
}

template <uint32_t... Slots>
void InstallTestPasses(std::integer_sequence<uint32_t, Slots...>)
{
    (Renderer::SetPassFactory(Slots, Renderer::PassFactory{&CreateTestPass<Slots>, &InitializeTestPass}), ...);
}

class RendererFixture : public ::testing::Test {
protected:
    // `workers`: W, the general pool's workers.
    void Start(uint32_t workers)
    {
        host::InstallManualClock(10'000'000);
        ASSERT_TRUE(general.Start(host::kThreadPriorityNormal, workers, 0));
        ASSERT_TRUE(background.Start(host::kThreadPriorityNormal, 6, 0));
        RenderJobPools::Set(&general, &background);
        root = std::filesystem::temp_directory_path() / ("torvale-renderer-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "shader");
        ASSERT_EQ(StorageSystem::Create(0, true, StorageOptionsUnderFolder(root.string())), 0);
        resources = ResourceManager::Create(2);
        ASSERT_EQ(resources->Initialize(), 0);
        device = GpuDevice::Create();
        ASSERT_NE(device, nullptr);
        device->SetGeneralJobPool(&general);
        GpuDeviceDesc description;
        description.vsync = 0;
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
        Log().Reset();
        InstallTestPasses(std::make_integer_sequence<uint32_t, Renderer::kPassCount>());
        renderer = Renderer::Create();
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        if (renderer != nullptr) {
            renderer->Shutdown();
            Renderer::Destroy();
        }
        Renderer::ResetPassFactories();
        Log().refusingSlot = ~0u;
        Log().requestingSlot = ~0u;
        if (device != nullptr) {
            device->Shutdown();
            device->ReleaseNativeDevice();
            GpuDevice::Destroy();
        }
        if (resources != nullptr) {
            resources->Shutdown();
            ResourceManager::Destroy();
        }
        StorageSystem::Destroy();
        RenderJobPools::Set(nullptr, nullptr);
        general.Stop();
        background.Stop();
        std::filesystem::remove_all(root);
        host::RemoveManualClock();
    }
    void WriteContent(const char* path, const std::string& bytes)
    {
        std::ofstream out(root / "data" / path, std::ios::binary);
        out << bytes;
    }
    bool Initialize() { return renderer->Initialize(Renderer::DefaultSettings()); }
    // One frame as the graphics module runs it, inside the device's frame.
    void Frame()
    {
        device->BeginFrame();
        if (RenderTaskDispatcher* dispatcher = renderer->GetTaskDispatcher())
            dispatcher->Reset();
        renderer->BeginFrame();
        renderer->Update();
        renderer->RunVisibility();
        renderer->EndFrame();
        device->MidFrame();
        device->EndFrame();
        resources->Tick();
    }
    // Frames until the renderer is ready (false after `limit` frames).
    bool FramesUntilReady(int limit = 2000)
    {
        for (int i = 0; i < limit && !renderer->IsReady() && !renderer->IsStopped(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return renderer->IsReady();
    }
    // The types, keys and tags of the last frame's merged packets.
    struct Entry {
        uint32_t type;
        uint64_t key;
        const void* packet;
    };
    std::vector<Entry> MergedPackets() const
    {
        std::vector<Entry> entries;
        const PacketEntry* merged = device->GetMergedList();
        for (uint32_t i = 0; i < device->GetMergedCount(); ++i) {
            if (merged[i].packet == nullptr)
                continue;
            entries.push_back({*static_cast<const uint32_t*>(merged[i].packet), merged[i].key, merged[i].packet});
        }
        return entries;
    }

    JobWorkerPool general;
    JobWorkerPool background;
    std::filesystem::path root;
    ResourceManager* resources = nullptr;
    GpuDevice* device = nullptr;
    Renderer* renderer = nullptr;
};

}  // namespace renderer_testing
