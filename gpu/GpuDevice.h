#pragma once
// GpuDevice: the GPU device the whole program draws through, top level of three (GpuDeviceBase,
// NativeGpuDevice, GpuDevice). This level holds the recorders' memory (the per-frame command
// memory, the upload ring and its overflow blocks), the slot-name tables and the caches, the
// render workers, runs the start-up steps in order (Initialize returns the first failing step's
// code) and the three frame steps. Shutdown then ReleaseNativeDevice undo whatever exists (both
// cope with members that were never created). Singleton on the main thread, created and destroyed
// by the platform application.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/ReadbackRequests.h"
#include "gpu/commands/UploadRing.h"
#include "gpu/names/ShaderNameTable.h"
#include "host/gpu/GpuTypes.h"
#include "platform/core/PlatformSingleton.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class BindlessDescriptorTable;
class CommandMemory;
class GpuBufferPair;
class GpuCommandList;
class GpuView;
class PacketMergeJob;
class PacketSortJob;
struct PacketEntry;
struct SortedListSlot;
class FrameLimiterClock;
class BindingLayoutCache;
class InputLayoutCache;
class JobWorkerPool;
class OverflowUploadBlocks;
class RenderWorkerContext;
class RenderWorkerThread;
class ResourceUpdateDispatcher;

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
    // The pool screenshot and read-back files are written on (set before frames run); without
    // one the GPU worker holder's pool, and without that the render worker writes them itself.
    void SetBackgroundJobPool(JobWorkerPool* pool) { m_readbackRequests.SetBackgroundPool(pool); }
    JobWorkerPool* GetBackgroundJobPool() const;

    // Screenshot and read-back requests (GpuDevice_readbacks.cpp), taken under the device critical
    // section and turned into packets at the next middle of the frame. The screenshot captures
    // the main window's scene target; one waits at a time (false while one does). A read-back
    // names a buffer (written as it is) or a texture (through the settings' encoder; kind 3
    // writes DDS), which must live until its callback.
    bool RequestScreenshot(const ImageEncoderSettings& settings, const char* path, ReadbackCallback callback);
    bool RequestReadback(GpuResource* resource, const ImageEncoderSettings& settings, const char* path,
                         ReadbackCallback callback);
    // The middle-of-frame step that turns the requests into packets on the last recorder.
    void QueueReadbackPackets();
    // The screenshot settings and the overlay screenshots blend in (filled once by the UI).
    ImageEncoderSettings GetScreenshotSettings();
    void SetScreenshotSettings(const ImageEncoderSettings& settings);
    ScreenshotOverlay& GetScreenshotOverlay() { return m_readbackRequests.Overlay(); }

    // The three frame steps, in this order once per tick on the main thread.
    void BeginFrame();
    void MidFrame();
    // Submits the frame before, presents, paces, updates the device state and starts the
    // translation of this frame's packets.
    void EndFrame();
    // Translates worker `worker`'s share of the frame (a render worker's thread, or the main
    // thread without parallel translation). Nothing unless the device is running.
    void ExecuteCommandLists(uint32_t worker);

    // Recorder `index` (0 is the main thread's); null beyond the recorder count.
    GpuCommandList* GetRecorder(uint32_t index) const
    {
        return index < m_recorders.size() ? m_recorders[index].get() : nullptr;
    }
    // The merged list handed to the render workers at the last frame end, and whether that frame
    // ran out of command memory (its packets are then not translated).
    const PacketEntry* GetMergedList() const { return m_frameEntries; }
    uint32_t GetMergedCount() const { return m_frameEntryCount; }
    bool FrameOverflowed() const { return m_frameOverflow; }

    ShaderNameTable& GetShaderNameTable(ShaderNameKind kind) { return m_names[static_cast<uint32_t>(kind)]; }
    InputLayoutCache* GetInputLayoutCache() const { return m_inputLayouts.get(); }
    BindingLayoutCache* GetBindingLayoutCache() const { return m_bindingLayouts.get(); }
    ResourceUpdateDispatcher* GetResourceUpdateDispatcher() const { return m_dispatcher.get(); }
    BindlessDescriptorTable* GetBindlessTable() const { return m_bindless.get(); }
    // The bindless table's slots (BindlessDescriptorTable): -1 when none is free or before
    // start-up; a set or free of a bit-15 slot or without a table does nothing.
    int32_t AllocateBindlessSlot();
    void SetBindlessSlot(int32_t slot, GpuView* view);
    void FreeBindlessSlot(int32_t slot);
    RenderWorkerContext* GetRenderWorkerContext(uint32_t worker) const
    {
        return worker < m_workerContexts.size() ? m_workerContexts[worker].get() : nullptr;
    }
    uint32_t RunningRenderWorkerThreads() const;
    void SetFrameValues(uint32_t first, uint32_t second);
    // The per-frame command memory (two halves) and upload ring; null before start-up.
    uint8_t* GetCommandMemory() const { return m_commandMemory.get(); }
    uint32_t GetCommandHalfSize() const { return m_commandHalfSize; }
    // The current half's counters and the frame's overflow flag.
    CommandMemory& GetCommandMemoryState() { return *m_commandState; }
    uint8_t* GetUploadMemory() const { return m_uploadMemory; }
    uint32_t GetUploadSize() const { return m_uploadSize; }
    // The upload ring's write position, taken atomically by the recording threads.
    std::atomic<uint32_t>& UploadWritePosition() { return m_uploadPosition; }
    // Where the frames of each ring parity start, the parity being written, and the bytes the
    // last frame used.
    uint32_t UploadParityStart(uint32_t parity) const { return m_uploadParityStart[parity & 1]; }
    uint32_t UploadParity() const { return m_uploadParity; }
    uint32_t UploadBytesLastFrame() const { return m_uploadLastFrame; }
    // The ring's GPU twins (upload and default heap), and the GPU buffers of overflow slot
    // (frame number mod 4); null without the native API.
    GpuBufferPair* GetUploadRingBuffers() const { return m_uploadRingBuffers.get(); }
    GpuBufferPair* GetOverflowBuffers(uint32_t slot) const { return m_overflowBuffers[slot & 3].get(); }
    // Upload memory for the current frame beyond the ring (freed two frames later); null when
    // refused or without a native device.
    uint8_t* AllocateOverflowUpload(uint32_t size);
    // Frame-rate limits for the mode's refresh rate, or the desktop's without a mode.
    static bool GetFrameRateChoices(std::vector<RefreshRate>& choices, const DisplayModeInfo* mode);
    uint64_t PresentedFrames() const { return m_presented; }
    // Frames whose packets were handed to the render workers.
    uint64_t TranslatedFrames() const { return m_translatedFrames; }
    // The sync interval of the main window's last present.
    uint32_t LastSyncInterval() const { return m_lastSyncInterval; }

    // The clock the CPU frame limiter reads and sleeps on (null: the platform's).
    void SetFrameLimiterClock(FrameLimiterClock* clock);

    // The display configuration's figures that gameplay reads: the performance score compared
    // with the graphics presets' minimums, the graphics-card vendor id, the 16-bit flag word and
    // the second and third feature words.
    struct DisplayFigures {
        float performanceScore = 0.0f;
        uint32_t vendorId = 0;
        uint16_t flags = 0;
        uint32_t featureWords[2] = {};
    };
    const DisplayFigures& GetDisplayFigures() const { return m_displayFigures; }
    void SetDisplayFigures(const DisplayFigures& figures) { m_displayFigures = figures; }

private:
    friend class PlatformSingleton<GpuDevice>;
    GpuDevice();
    ~GpuDevice() override;
    Result CreateFrameMemory(const GpuDeviceDesc& description);
    void FreeFrameMemory();
    Result CreateRecorders();
    void FreeRecorders();
    void StartSortJobs();
    void TakeMergedList();
    Result CreateRenderWorkers(const GpuDeviceDesc& description);
    void StopRenderWorkers();
    Result CreateMainWindow(const GpuDeviceDesc& description);
    void ReleaseMainWindow();

    // Frame steps (GpuDevice_frame.cpp).
    void SubmitAndPresent();
    GpuDeviceState UpdateDeviceState();
    // The adapters changed (a driver update, a new card): the adapter is chosen again.
    void ReselectChangedAdapter();
    void RecreateDeviceObjects();
    RefreshRate MainWindowRefreshRate() const;
    void AdvanceUploadRing();
    // Waits until the render workers finished the frame they were started on (if any).
    void WaitForTranslation();
    void HandOffOverflowBlocks();
    void ReleaseFrameBuffers();
    void ReadFrameTimestamps();

    ShaderNameTable m_names[3];
    std::unique_ptr<InputLayoutCache> m_inputLayouts;
    std::unique_ptr<BindingLayoutCache> m_bindingLayouts;
    std::unique_ptr<ResourceUpdateDispatcher> m_dispatcher;
    std::unique_ptr<BindlessDescriptorTable> m_bindless;
    uint32_t m_frameValues[2] = {};
    JobWorkerPool* m_generalPool = nullptr;
    std::unique_ptr<uint8_t[]> m_commandMemory;
    uint32_t m_commandHalfSize = 0;
    uint8_t* m_uploadMemory = nullptr;  // 256-byte aligned
    uint32_t m_uploadSize = 0;
    std::atomic<uint32_t> m_uploadPosition{0};
    uint32_t m_uploadParityStart[2] = {};
    uint32_t m_uploadParity = 0;
    uint32_t m_uploadLastFrame = 0;
    std::unique_ptr<OverflowUploadBlocks> m_overflow;
    std::unique_ptr<GpuBufferPair> m_uploadRingBuffers;
    bool m_workersTranslating = false;
    std::unique_ptr<GpuBufferPair> m_overflowBuffers[4];
    UploadRing m_uploadRing;  // the recorders' view of the ring above
    std::unique_ptr<CommandMemory> m_commandState;
    std::vector<std::unique_ptr<GpuCommandList>> m_recorders;
    std::vector<GpuCommandList*> m_recorderList;
    std::unique_ptr<SortedListSlot[]> m_sortedSlots;
    std::atomic<uint32_t> m_nextRecorder{0};
    std::vector<std::unique_ptr<PacketSortJob>> m_sortJobs;
    std::unique_ptr<PacketMergeJob> m_mergeJob;
    const PacketEntry* m_frameEntries = nullptr;
    uint32_t m_frameEntryCount = 0;
    bool m_frameOverflow = false;
    std::vector<std::unique_ptr<RenderWorkerContext>> m_workerContexts;
    std::vector<std::unique_ptr<RenderWorkerThread>> m_workerThreads;
    uint32_t m_workerStackSize = 0;
    FrameLimiterClock* m_limiterClock = nullptr;
    int64_t m_frameStart = 0;
    uint64_t m_presented = 0;
    uint64_t m_translatedFrames = 0;
    uint32_t m_lastSyncInterval = 0;
    DisplayFigures m_displayFigures;
    ReadbackRequests m_readbackRequests;
};
