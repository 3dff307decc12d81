#pragma once
// The GPU device: owns the native device, the per-frame command and upload memory, the game
// window, and presents frames. Initialize runs the start-up steps in order and returns the first
// failing step's code; Shutdown then ReleaseNativeDevice undo whatever exists (both cope with
// members that were never created). Presenting waits for the next 1/60 s boundary, as a
// synchronised present would. Singleton on the main thread, created and destroyed by the
// platform application.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/names/ShaderNameTable.h"
#include "host/gpu/GpuTypes.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <chrono>
#include <cstdint>

#include <memory>
#include <vector>

namespace host::gpu {
class Allocator;
class Device;
}
class CpuDescriptorPool;
class InputLayoutCache;
class LargePageDescriptorPool;
class OverflowUploadBlocks;
class CommandMemory;
class QueryManager;

class JobWorkerPool;

constexpr Result kResultDeviceNoMemory = ResultCode(0x96100000);
constexpr Result kResultDeviceObjectNotCreated = ResultCode(0x96100001);
constexpr Result kResultGraphicsApiUnknown = ResultCode(0x96100004);
constexpr Result kResultNativeDeviceFailed = ResultCode(0x96100008);

// The device's three slot-name tables.
enum class ShaderNameKind : uint32_t { kConstantBuffer = 0, kTexture = 1, kSampler = 2 };

constexpr Result kResultGraphicsCardNotSupported = ResultCode(0x96100009);

class GpuDevice : public PlatformSingleton<GpuDevice> {
public:
    // Creates the game window. 0 success, 1 success with a driver that is not supported,
    // negative on failure.
    // The graphics APIs of the description: none, or the native device.
    static constexpr uint8_t kGraphicsApiNone = 0;
    static constexpr uint8_t kGraphicsApiNative = 2;
    static constexpr uint32_t kMaxRecorders = 32;

    // Start-up; 0 success, 1 success with a driver that is not supported, negative on failure.
    Result Initialize(const GpuDeviceDesc& description);
    // Stops what start-up made above the native device; then ReleaseNativeDevice.
    void Shutdown();
    void ReleaseNativeDevice();
    // The general job pool whose workers each bind a recorder; set before Initialize (none: only
    // the main thread records).
    void SetGeneralJobPool(JobWorkerPool* pool) { m_generalPool = pool; }

    // A failed native call (negative code) ends the process through the fatal report with the
    // device's removed reason, or with the call's own code when the device was not removed.
    void ReportDeviceError(int32_t hresult);
    // What ends the process on a device error; tests install a recorder. Null restores the default.
    using FatalReport = void (*)(int32_t code);
    static void SetFatalReport(FatalReport report);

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
    uint32_t GetRecorderCount() const { return m_recorderCount; }
    uint8_t GetGraphicsApi() const { return m_graphicsApi; }
    uint32_t GetRenderWorkerCount() const { return m_renderWorkerCount; }
    // The per-frame command memory (two halves) and upload ring; null before start-up.
    uint8_t* GetCommandMemory() const { return m_commandMemory.get(); }
    uint32_t GetCommandHalfSize() const { return m_commandHalfSize; }
    // The current half's counters and the frame's overflow flag.
    CommandMemory& GetCommandMemoryState() { return *m_commandState; }
    uint8_t* GetUploadMemory() const { return m_uploadMemory; }
    uint32_t GetUploadSize() const { return m_uploadSize; }
    // Upload memory for the current frame beyond the ring (freed two frames later); null when
    // refused or without a native device.
    uint8_t* AllocateOverflowUpload(uint32_t size);
    // The active frame-rate limit (numerator, denominator); 0 in either means no limit.
    uint32_t GetFrameRateNumerator() const { return m_frameRate[0]; }
    uint32_t GetFrameRateDenominator() const { return m_frameRate[1]; }
    // Frame-rate limits for the mode's refresh rate, or the desktop's without a mode.
    static bool GetFrameRateChoices(std::vector<RefreshRate>& choices, const DisplayModeInfo* mode);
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
    Result CreateFrameMemory(const GpuDeviceDesc& description);
    void FreeFrameMemory();
    Result CreateMainWindow(const GpuDeviceDesc& description);

    host::WindowHandle m_window = host::kNoWindow;
    host::gpu::Device* m_native = nullptr;
    host::gpu::Allocator* m_allocator = nullptr;
    ShaderNameTable m_names[3];
    std::unique_ptr<InputLayoutCache> m_inputLayouts;
    std::unique_ptr<CpuDescriptorPool> m_descriptorPools[4];
    std::unique_ptr<QueryManager> m_queryManager;
    std::unique_ptr<LargePageDescriptorPool> m_largePagePools[2];
    uint32_t m_frameValues[2] = {};
    JobWorkerPool* m_generalPool = nullptr;
    uint8_t m_graphicsApi = 0;
    uint8_t m_vsync = 1;
    uint8_t m_parallelTranslation = 1;
    float m_scale = 1.0f;
    uint32_t m_recorderCount = 0;
    uint32_t m_renderWorkerCount = 0;
    uint32_t m_frameRate[2] = {};
    uint32_t m_requestedFrameRate[2] = {};
    std::unique_ptr<uint8_t[]> m_commandMemory;
    uint32_t m_commandHalfSize = 0;
    uint8_t* m_uploadMemory = nullptr;  // 256-byte aligned
    uint32_t m_uploadSize = 0;
    std::unique_ptr<OverflowUploadBlocks> m_overflow;
    std::unique_ptr<CommandMemory> m_commandState;
    uint64_t m_presented = 0;
    uint64_t m_frameCounter = 0;
    std::chrono::steady_clock::time_point m_nextPresent{};
};
