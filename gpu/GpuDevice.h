#pragma once
// GpuDevice: the GPU device the whole program draws through, top level of three (GpuDeviceBase,
// NativeGpuDevice, GpuDevice). This level holds the recorders' memory (the per-frame command
// memory, the upload ring and its overflow blocks), the slot-name tables and the caches, runs the
// start-up steps in order (Initialize returns the first failing step's code) and the three frame
// steps. Shutdown then ReleaseNativeDevice undo whatever exists (both cope with members that were
// never created). Singleton on the main thread, created and destroyed by the platform application.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/names/ShaderNameTable.h"
#include "host/gpu/GpuTypes.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <chrono>
#include <cstdint>

#include <memory>
#include <vector>

class InputLayoutCache;
class OverflowUploadBlocks;
class CommandMemory;

class JobWorkerPool;

// The device's three slot-name tables.
enum class ShaderNameKind : uint32_t { kConstantBuffer = 0, kTexture = 1, kSampler = 2 };

// The interface the device is destroyed through.
class GpuDeviceInterface {
public:
    virtual ~GpuDeviceInterface() = default;
};

class GpuDevice : public NativeGpuDevice, public GpuDeviceInterface, public PlatformSingleton<GpuDevice> {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kMaxRecorders = 32;

    // Start-up; 0 success, 1 success with a driver that is not supported, negative on failure.
    Result Initialize(const GpuDeviceDesc& description);
    // Stops what start-up made above the native device; then ReleaseNativeDevice.
    void Shutdown();
    void ReleaseNativeDevice();
    // The general job pool whose workers each bind a recorder; set before Initialize (none: only
    // the main thread records).
    void SetGeneralJobPool(JobWorkerPool* pool) { m_generalPool = pool; }

    void BeginFrame();
    void MidFrame();
    void EndFrame();  // present

    ShaderNameTable& GetShaderNameTable(ShaderNameKind kind) { return m_names[static_cast<uint32_t>(kind)]; }
    InputLayoutCache* GetInputLayoutCache() const { return m_inputLayouts.get(); }
    void SetFrameValues(uint32_t first, uint32_t second);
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
    Result CreateFrameMemory(const GpuDeviceDesc& description);
    void FreeFrameMemory();
    Result CreateMainWindow(const GpuDeviceDesc& description);

    ShaderNameTable m_names[3];
    std::unique_ptr<InputLayoutCache> m_inputLayouts;
    uint32_t m_frameValues[2] = {};
    JobWorkerPool* m_generalPool = nullptr;
    std::unique_ptr<uint8_t[]> m_commandMemory;
    uint32_t m_commandHalfSize = 0;
    uint8_t* m_uploadMemory = nullptr;  // 256-byte aligned
    uint32_t m_uploadSize = 0;
    std::unique_ptr<OverflowUploadBlocks> m_overflow;
    std::unique_ptr<CommandMemory> m_commandState;
    uint64_t m_presented = 0;
    std::chrono::steady_clock::time_point m_nextPresent{};
};
