#pragma once
// The GPU device: owns the game window and presents frames. This is the least the platform
// needs of it: creation of the window from a description, the three frame steps, two-step
// shutdown and the window handle. Presenting waits for the next 1/60 s boundary, as a
// synchronised present would. Singleton on the main thread, created and destroyed by the
// platform application.
#include "gpu/GpuDeviceDesc.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <chrono>
#include <cstdint>

namespace host::gpu {
class Device;
}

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
    void SetFrameValues(uint32_t first, uint32_t second);
    uint64_t PresentedFrames() const { return m_presented; }

    // Test settings: the result of the next Initialize (0 for the normal path) and whether
    // presenting waits for the refresh boundary.
    static void SetNextInitializeResult(Result result);
    static void SetPresentPacing(bool enabled);

private:
    friend class PlatformSingleton<GpuDevice>;
    GpuDevice() = default;

    host::WindowHandle m_window = host::kNoWindow;
    host::gpu::Device* m_native = nullptr;
    uint32_t m_frameValues[2] = {};
    uint64_t m_presented = 0;
    std::chrono::steady_clock::time_point m_nextPresent{};
};
