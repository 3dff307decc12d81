#pragma once
// The GPU device: owns the game window and presents frames. This is the least the platform
// needs of it: creation of the window from a description, the three frame steps, two-step
// shutdown and the window handle. Presenting waits for the next 1/60 s boundary, as a
// synchronised present would. Singleton on the main thread, created and destroyed by the
// platform application.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/names/ShaderNameTable.h"
#include "host/gpu/GpuTypes.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <chrono>
#include <cstdint>

#include <memory>

namespace host::gpu {
class Allocator;
class Device;
}
class CpuDescriptorPool;
class InputLayoutCache;
class LargePageDescriptorPool;
class QueryManager;

constexpr Result kResultDeviceObjectNotCreated = ResultCode(0x96100001);

// The device's three slot-name tables.
enum class ShaderNameKind : uint32_t { kConstantBuffer = 0, kTexture = 1, kSampler = 2 };

constexpr Result kResultGraphicsCardNotSupported = ResultCode(0x96100009);

class GpuDevice : public PlatformSingleton<GpuDevice> {
public:
    // Creates the game window. 0 success, 1 success with a driver that is not supported,
    // negative on failure.
    Result Initialize(const GpuDeviceDesc& description);
    void ShutdownFirstStep();
    void ShutdownSecondStep();

    void BeginFrame();
    void MidFrame();
    void EndFrame();  // present

    host::WindowHandle GetWindowHandle() const { return m_window; }
    // The native device the layer's objects live on; null before Initialize and after shutdown.
    host::gpu::Device* GetNativeDevice() const { return m_native; }
    host::gpu::Allocator* GetMemoryAllocator() const { return m_allocator; }
    ShaderNameTable& GetShaderNameTable(ShaderNameKind kind) { return m_names[static_cast<uint32_t>(kind)]; }
    InputLayoutCache* GetInputLayoutCache() const { return m_inputLayouts.get(); }
    // The CPU descriptor pool of a native descriptor heap type (0 resource views ... 3 depth stencils).
    CpuDescriptorPool* GetDescriptorPool(host::gpu::DescriptorHeapType type) const
    {
        return m_descriptorPools[static_cast<uint32_t>(type)].get();
    }
    QueryManager* GetQueryManager() const { return m_queryManager.get(); }
    // The large-page pools of resource views (0) and samplers (1).
    LargePageDescriptorPool* GetLargePagePool(uint32_t index) const { return m_largePagePools[index].get(); }
    void SetFrameValues(uint32_t first, uint32_t second);
    uint64_t PresentedFrames() const { return m_presented; }

    // Test settings: the result of the next Initialize (0 for the normal path) and whether
    // presenting waits for the refresh boundary.
    static void SetNextInitializeResult(Result result);
    static void SetPresentPacing(bool enabled);

private:
    friend class PlatformSingleton<GpuDevice>;
    GpuDevice();
    ~GpuDevice();
    // The native device, its memory allocator, descriptor pools and query manager.
    Result CreateNativeObjects();
    void ReleaseNativeObjects();

    host::WindowHandle m_window = host::kNoWindow;
    host::gpu::Device* m_native = nullptr;
    host::gpu::Allocator* m_allocator = nullptr;
    ShaderNameTable m_names[3];
    std::unique_ptr<InputLayoutCache> m_inputLayouts;
    std::unique_ptr<CpuDescriptorPool> m_descriptorPools[4];
    std::unique_ptr<QueryManager> m_queryManager;
    std::unique_ptr<LargePageDescriptorPool> m_largePagePools[2];
    uint32_t m_frameValues[2] = {};
    uint64_t m_presented = 0;
    uint64_t m_frameCounter = 0;
    std::chrono::steady_clock::time_point m_nextPresent{};
};
