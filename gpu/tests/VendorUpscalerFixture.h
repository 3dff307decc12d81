#pragma once
// The fixture of the vendor upscaler tests: a started device, the three stand-in libraries
// placed (signed) in a module folder of the test's own, their state and the call log reset, and
// host resources and lists on the device's native device for evaluations.
#include "gpu/GpuDevice.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"
#include "host/gpu/TexelAccess.h"
#include "host/upscale/FsrFake.h"
#include "host/upscale/SdkCallLog.h"
#include "host/upscale/SignedModule.h"
#include "host/upscale/StreamlineFake.h"
#include "host/upscale/XessFake.h"

#include <filesystem>
#include <string>
#include <vector>

class VendorUpscalerFixture : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        m_folder = std::filesystem::temp_directory_path() /
                   ("torvale_upscalers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_folder);
        host::upscale::SetModuleFolder(m_folder.string());
        PlaceLibrary(host::upscale::kStreamlineModuleName, 0x10DE);
        PlaceLibrary(host::upscale::kFsrModuleName, 0x1002);
        PlaceLibrary(host::upscale::kXessModuleName, 0x8086);
        host::upscale::ResetStreamlineFake();
        host::upscale::ResetFsrFake();
        host::upscale::ResetXessFake();
        host::upscale::CallLog().Clear();
        if (m_startInSetUp)
            Start();
    }
    void Start()
    {
        ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
        native = device->GetNativeDevice();
    }
    void TearDown() override
    {
        for (host::gpu::Resource* resource : m_resources)
            resource->Release();
        if (m_list != nullptr)
            m_list->Release();
        if (m_allocator != nullptr)
            m_allocator->Release();
        GpuDeviceFixture::TearDown();
        host::upscale::SetModuleFolder("");
        std::filesystem::remove_all(m_folder);
    }

    void PlaceLibrary(std::string_view name, uint32_t signer)
    {
        ASSERT_TRUE(host::upscale::WriteSignedModule((m_folder / std::string(name)).string(), signer));
    }
    void RemoveLibrary(std::string_view name) { std::filesystem::remove(m_folder / std::string(name)); }

    // A float texture of `width` x `height` whose texel (x, y) holds x + 10 y in every channel.
    host::gpu::Resource* Texture(uint32_t width, uint32_t height, bool fill)
    {
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kTexture2D;
        desc.width = width;
        desc.height = height;
        desc.format = host::gpu::kFormatR32G32B32A32Float;
        desc.flags = host::gpu::kResourceFlagAllowUnorderedAccess;
        host::gpu::Resource* resource = nullptr;
        EXPECT_EQ(native->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, host::gpu::kStateCommon,
                                                  nullptr, &resource),
                  host::gpu::kOk);
        m_resources.push_back(resource);
        if (fill) {
            const host::gpu::TexelSurface surface = host::gpu::SurfaceOf(resource, 0, 0);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    const float v = static_cast<float>(x + 10 * y);
                    const float texel[4] = {v, v, v, v};
                    surface.Store(x, y, texel);
                }
        }
        return resource;
    }
    static float Texel(host::gpu::Resource* resource, uint32_t x, uint32_t y)
    {
        float texel[4] = {};
        host::gpu::SurfaceOf(resource, 0, 0).Load(x, y, texel);
        return texel[0];
    }
    // An open direct list of the test's own.
    host::gpu::CommandList* List()
    {
        if (m_list == nullptr) {
            EXPECT_EQ(native->CreateCommandAllocator(host::gpu::CommandListType::kDirect, &m_allocator), host::gpu::kOk);
            EXPECT_EQ(native->CreateCommandList(0, host::gpu::CommandListType::kDirect, m_allocator, nullptr, &m_list),
                      host::gpu::kOk);
        }
        return m_list;
    }
    // Runs the list on the device's direct queue and waits for it.
    void Run()
    {
        ASSERT_EQ(m_list->Close(), host::gpu::kOk);
        device->GetQueue(0)->ExecuteCommandLists(1, &m_list);
        device->WaitForIdle();
    }
    // The render parameters of a frame rendered at `width` x `height`.
    static UpscaleRenderParameters Parameters(int32_t width, int32_t height)
    {
        UpscaleRenderParameters parameters{};
        parameters.renderWidth = width;
        parameters.renderHeight = height;
        parameters.motionVectorScale[0] = 1.0f;
        parameters.motionVectorScale[1] = 1.0f;
        parameters.nearPlane = 0.1f;
        parameters.farPlane = 1000.0f;
        parameters.verticalFieldOfView = 1.0f;
        return parameters;
    }
    static std::vector<int64_t> Values(const char* call, size_t index)
    {
        std::vector<int64_t> values;
        for (const host::upscale::SdkCall& each : host::upscale::CallLog().CallsOf(call))
            values.push_back(each.values[index]);
        return values;
    }

    host::gpu::Device* native = nullptr;
    // False: the test edits the machine first and calls Start itself.
    bool m_startInSetUp = true;

private:
    std::filesystem::path m_folder;
    std::vector<host::gpu::Resource*> m_resources;
    host::gpu::CommandAllocator* m_allocator = nullptr;
    host::gpu::CommandList* m_list = nullptr;
};
