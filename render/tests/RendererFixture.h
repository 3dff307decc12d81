#pragma once
// The renderer on the software GPU device, for tests: a general pool of W workers, the GPU
// background pool, a started device with a hidden window, the storage system and resource
// manager over a temporary content folder, and test passes in all 38 slots (TestRenderPasses.h).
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
#include "render/tests/TestRenderPasses.h"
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
        InstallAllTestPasses();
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
        Log().keyGroups = 0;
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
