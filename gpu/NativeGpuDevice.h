#pragma once
// NativeGpuDevice: the level of the GPU device that speaks the native graphics API. It creates
// and releases the native device with its memory allocator, the three queues, the eight command
// lists of a frame with their allocators, the frame and tile-mapping fences, the timestamp heap
// and its read-back buffer and the descriptor pools; it waits on fences, reports failed native
// calls and keeps the present list. Lives inside the one GpuDevice; main thread except where a
// member says otherwise.
#include "gpu/GpuAdapters.h"
#include "gpu/GpuDeviceBase.h"
#include "gpu/GpuMonitors.h"
#include "host/gpu/Allocator.h"
#include "host/gpu/GpuTypes.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace host {
class Event;
}
namespace host::gpu {
class CommandAllocator;
class CommandList;
class CommandQueue;
class Device;
class Fence;
struct ViewDesc;
class Heap;
class QueryHeap;
class Resource;
}
class CpuDescriptorPool;
class LargePageDescriptorPool;
class QueryManager;
class ShaderVisibleDescriptorAllocator;
class TiledStreamingManager;
class TileMappingQueue;
class UploadBufferManager;
struct GpuDeviceDesc;

constexpr Result kResultDeviceNoMemory = ResultCode(0x96100000);
constexpr Result kResultDeviceObjectNotCreated = ResultCode(0x96100001);
constexpr Result kResultGraphicsApiUnknown = ResultCode(0x96100004);
constexpr Result kResultNativeDeviceFailed = ResultCode(0x96100008);
constexpr Result kResultGraphicsCardNotSupported = ResultCode(0x96100009);

// What the frame measured, read by the renderer and the settings screens. Nanoseconds.
struct GpuFrameStatistics {
    uint32_t cpuBeforeSubmit = 0;
    uint32_t cpuWithPresent = 0;
    uint32_t cpuWaitForGpu = 0;
    uint32_t gpuFrame = 0;
    uint32_t gpuGap = 0;
    uint64_t lastEndTimestamp = 0;
    host::gpu::Budget localBudget;
    host::gpu::Budget nonLocalBudget;
};

class StreamlineUpscaler;

class NativeGpuDevice : public GpuDeviceBase, private GpuUpscalerFramework {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    // The graphics APIs of the description: none, or the native device.
    static constexpr uint8_t kGraphicsApiNone = 0;
    static constexpr uint8_t kGraphicsApiNative = 2;
    static constexpr uint32_t kQueueCount = 3;  // direct, compute, copy
    static constexpr uint32_t kCommandListCount = 8;
    static constexpr uint32_t kMaxRenderWorkers = 7;
    static constexpr uint32_t kFenceWaitLimitMs = 90000;

    NativeGpuDevice();
    ~NativeGpuDevice() override;

    // The desktop refresh rate.
    RefreshRate GetDefaultFrameRate() const override;

    // Creates the native side: 0, 1 (a driver on a vendor's outdated list) or a negative code.
    // What was made before a failure stays for ReleaseNativeDevice.
    Result CreateNativeDevice(const GpuDeviceDesc& description);
    // Releases every native object that exists, in dependency order; copes with any never made.
    void ReleaseNativeDevice();

    // A failed native call (negative code) ends the process through the fatal report with the
    // device's removed reason, or with the call's own code when the device was not removed. Any
    // thread.
    void ReportDeviceError(int32_t hresult);
    // What ends the process on a device error; tests install a recorder. Null restores the default.
    using FatalReport = void (*)(int32_t code);
    static void SetFatalReport(FatalReport report);

    // Returns once the fence reached `value`; at once without a fence or event. Gives up after
    // kFenceWaitLimitMs and reports the removed reason.
    void WaitForFence(host::gpu::Fence* fence, host::Event* event, uint64_t value);
    // Each queue signals the frame fence with the next value and is waited for.
    void WaitForIdle();
    // Reopens command list `index` on its allocator of the current frame parity.
    void ResetCommandList(uint32_t index);
    // Appends a present of `window` for the frame end. Any thread (the present-list lock).
    void QueuePresent(GameWindow* window, uint32_t syncInterval);

    host::gpu::Device* GetNativeDevice() const { return m_native; }
    host::gpu::Allocator* GetMemoryAllocator() const { return m_allocator; }
    host::gpu::CommandQueue* GetQueue(uint32_t index) const { return m_queues[index]; }
    host::gpu::CommandList* GetCommandList(uint32_t index) const { return m_commandLists[index]; }
    host::gpu::Fence* GetFrameFence() const { return m_frameFence; }
    host::Event* GetFrameEvent() const { return m_frameEvent.get(); }
    host::gpu::Fence* GetTileMappingFence() const { return m_tileMappingFence; }
    // The manual-reset event of a render worker (set when it reached the end of its list).
    host::Event* GetWorkerEvent(uint32_t worker) const { return m_workerEvents[worker].get(); }
    uint64_t GetFrameNumber() const { return m_frameNumber; }
    uint64_t GetNextFenceValue() const { return m_nextFenceValue; }
    // The fence value signalled for the frames of a parity.
    uint64_t GetParityFenceValue(uint32_t parity) const { return m_parityFenceValue[parity & 1]; }
    // The CPU descriptor pool of a native descriptor heap type (0 resource views ... 3 depth stencils).
    CpuDescriptorPool* GetDescriptorPool(host::gpu::DescriptorHeapType type) const
    {
        return m_descriptorPools[static_cast<uint32_t>(type)].get();
    }
    // Writes an unordered-access view into the resource-view pool: its index, or -1 when the pool
    // has no free slot. A structured buffer view (buffer dimension, non-zero stride) takes two
    // descriptors: the view and, next to it, a raw typeless view of the same bytes.
    int32_t CreateUnorderedAccessDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    // Descriptor indices name their CPU heap in bits 28-31 (0 resource views, 2 render targets,
    // 3 depth stencils) and the slot in bits 0-27; -1 is none. Each create answers -1 when its
    // heap has no free slot.
    int32_t CreateRenderTargetDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    int32_t CreateDepthStencilDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    int32_t CreateShaderResourceDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc);
    // The CPU handle of an index; zero for -1 or a heap the device does not have.
    host::gpu::CpuDescriptorHandle GetCpuDescriptorHandle(int32_t index) const;
    // Gives the slot of an index back to its heap; nothing for -1.
    void FreeDescriptor(int32_t index);
    QueryManager* GetQueryManager() const { return m_queryManager.get(); }
    // The large-page pools of resource views (0) and samplers (1).
    LargePageDescriptorPool* GetLargePagePool(uint32_t index) const { return m_largePagePools[index].get(); }
    ShaderVisibleDescriptorAllocator* GetShaderVisibleDescriptors() const { return m_shaderVisible.get(); }
    UploadBufferManager* GetUploadBufferManager() const { return m_uploadBuffers.get(); }
    TiledStreamingManager* GetTiledStreamingManager() const { return m_tiledStreaming.get(); }
    const GpuFrameStatistics& GetFrameStatistics() const { return m_statistics; }
    host::gpu::QueryHeap* GetTimestampHeap() const { return m_timestampHeap; }
    // The read-back bytes of the four timestamp slots (3 values each); null without the buffer.
    const uint64_t* GetTimestampSlots() const { return m_timestampData; }

    // Run when the device objects are released for a reset, then when they are made again;
    // guarded by the device critical section.
    GpuCallbackList& DeviceReleaseCallbacks() { return m_deviceReleaseCallbacks; }
    GpuCallbackList& DeviceRecreateCallbacks() { return m_deviceRecreateCallbacks; }

    // The adapters that can run the game, the chosen one and its driver's verdict; the chosen
    // device's capability bits and wave lane counts.
    const GpuAdapters& GetAdapters() const { return m_adapters; }
    const GpuCapabilities& GetCapabilities() const { return m_capabilities; }
    uint32_t GetFeatureLevel() const { return m_featureLevel; }
    // The monitors of an adapter and the display modes of one of its outputs (GpuMonitors.h).
    bool EnumerateMonitors(std::vector<MonitorInfo>& monitors, uint64_t adapterKey) const;
    bool GetDisplayModes(std::vector<DisplayModeInfo>& modes, uint64_t adapterKey, uint64_t outputId) const;

    // Maps heap tiles into a reserved resource from any thread; answers the tile-mapping fence
    // value after which the mapping is in effect (queues may wait for it). A request without
    // resource or heap maps nothing and answers the last value handed out.
    uint64_t UpdateTileMappings(host::gpu::Resource* resource, uint32_t regionCount,
                                const host::gpu::TiledResourceCoordinate* coordinates,
                                const host::gpu::TileRegionSize* sizes, host::gpu::Heap* heap, uint32_t rangeCount,
                                const uint32_t* rangeFlags, const uint32_t* heapRangeStartOffsets,
                                const uint32_t* rangeTileCounts);
    TileMappingQueue* GetTileMappingQueue() const { return m_tileMappingQueue.get(); }

protected:
    // Adapter choice and driver checks; each answers as the native-device creation steps expect.
    Result EnumerateAdapters();
    Result SelectAdapter();
    Result CheckDriver();
    // The device on the chosen adapter at the chosen feature level, into m_native.
    host::gpu::HResult CreateDeviceOnAdapter();
    void EstimateThroughput();
    Result CheckCapabilities();
    // The tile-mapping queue and its thread (NativeGpuDevice_tiles.cpp): made with the native
    // device, stopped by the shutdown, drained and destroyed with the native device.
    Result CreateTileMappingQueue();
    void StopTileMappingQueue();
    void ReleaseTileMappingQueue();

    // The vendor upscalers (NativeGpuDevice_upscalers.cpp): the framework in slot 2 that the
    // factory and device of its vendor's adapters are made through, and the two made after the
    // native device (slots 5 and 4), each dropped when it cannot start.
    host::gpu::Factory* CreateFrameworkFactory(uint32_t applicationValue) override;
    void ReleaseFrameworkFactory() override;
    host::gpu::Device* CreateFrameworkDevice(host::gpu::Adapter* adapter, uint32_t featureLevel) override;
    // The framework object when slot 2 holds the one this device made.
    StreamlineUpscaler* Framework() const;
    void CreateVendorUpscalers();

    // Steps of CreateNativeDevice.
    Result CreateQueuesAndLists();
    Result CreateFences();
    Result CreateTimestampObjects();
    Result FailNative(int32_t hresult);

    host::gpu::Device* m_native = nullptr;
    host::gpu::Allocator* m_allocator = nullptr;
    uint64_t m_adapterKey = 0;
    uint32_t m_frameworkApplicationValue = 0;
    bool m_frameworkOff = false;
    const char* m_profileName = nullptr;
    const char* m_applicationName = nullptr;
    uint32_t m_applicationVersion = 0;
    GpuAdapters m_adapters;
    StreamlineUpscaler* m_framework = nullptr;
    uint32_t m_featureLevel = 0;
    GpuCapabilities m_capabilities;
    std::unique_ptr<CpuDescriptorPool> m_descriptorPools[4];
    std::unique_ptr<QueryManager> m_queryManager;
    std::unique_ptr<LargePageDescriptorPool> m_largePagePools[2];
    std::unique_ptr<ShaderVisibleDescriptorAllocator> m_shaderVisible;
    std::unique_ptr<UploadBufferManager> m_uploadBuffers;
    std::unique_ptr<TiledStreamingManager> m_tiledStreaming;
    bool m_pipelineCacheStarted = false;

    host::gpu::CommandQueue* m_queues[kQueueCount] = {};
    host::gpu::CommandList* m_commandLists[kCommandListCount] = {};
    host::gpu::CommandAllocator* m_commandAllocators[kCommandListCount][2] = {};
    host::gpu::Fence* m_frameFence = nullptr;
    std::unique_ptr<host::Event> m_frameEvent;
    uint64_t m_frameNumber = 0;
    uint64_t m_nextFenceValue = 0;
    uint64_t m_parityFenceValue[2] = {};
    host::gpu::Fence* m_tileMappingFence = nullptr;
    uint64_t m_tileMappingFenceValue = 0;
    std::unique_ptr<TileMappingQueue> m_tileMappingQueue;
    std::mutex m_tileMappingSubmitLock;
    std::unique_ptr<host::Event> m_workerEvents[kMaxRenderWorkers];

    host::gpu::QueryHeap* m_timestampHeap = nullptr;
    host::gpu::Resource* m_timestampReadback = nullptr;
    host::gpu::Allocation* m_timestampAllocation = nullptr;
    uint64_t* m_timestampData = nullptr;
    uint8_t m_timestampSlot = 4;
    uint64_t m_timestampFrequency = 0;
    GpuFrameStatistics m_statistics;

    GpuCallbackList m_deviceReleaseCallbacks;
    GpuCallbackList m_deviceRecreateCallbacks;
    std::vector<std::pair<GameWindow*, uint32_t>> m_presentList;
    std::mutex m_presentListLock;
};
