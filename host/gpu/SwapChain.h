#pragma once
// SwapChain: a flip-model chain of back buffers over a host window. The back buffers are
// ordinary device textures. Present is queued behind the work submitted before it and paces like
// PresentWindow; once the queue got there (checked at the next present, or when the image is
// asked for) the buffer's bytes are kept as the last presented image for tests to compare, and
// painted into the window when a video driver shows it on a screen (headless drivers show
// nothing, so nothing is painted there). Full-screen state and target mode, colour space and
// HDR metadata are kept as state the layer above can read back. Made by
// Factory::CreateSwapChainForHwnd; reference counted like every device object; main thread.
//
// Test seams: SetPresentsOccluded makes presents answer kOccluded (a covered or minimised
// window); a removed device (Device::RemoveDevice) makes them answer its reason. The validator
// is told of a ResizeBuffers while references to back buffers are still held elsewhere.
#include "host/gpu/AdapterProfile.h"
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ResourceLayout.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

class CommandQueue;
class Fence;
class Output;
class Resource;

constexpr uint32_t kSwapChainFlagAllowModeSwitch = 0x2;
constexpr uint32_t kSwapChainFlagAllowTearing = 0x800;
constexpr uint32_t kUsageShaderInput = 0x10;
constexpr uint32_t kUsageRenderTargetOutput = 0x20;
constexpr uint32_t kScalingNone = 1;
constexpr uint32_t kSwapEffectFlipDiscard = 4;
constexpr uint32_t kColorSpaceSupportPresent = 0x1;
constexpr uint32_t kHdrMetadataTypeNone = 0;
constexpr uint32_t kHdrMetadataTypeHdr10 = 1;
constexpr uint32_t kMaxSwapChainBuffers = 16;

struct SwapChainDesc1 {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t stereo = 0;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint32_t bufferUsage = 0;
    uint32_t bufferCount = 0;
    uint32_t scaling = 0;
    uint32_t swapEffect = 0;
    uint32_t alphaMode = 0;
    uint32_t flags = 0;
};

struct SwapChainFullscreenDesc {
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    uint32_t scanlineOrdering = 0;
    uint32_t scaling = 0;
    bool windowed = true;
};

// HDR10 mastering metadata: primaries and white point in units of 0.00002, maximum mastering
// luminance in nits, minimum in units of 0.0001 nit.
struct HdrMetadataHdr10 {
    uint16_t redPrimary[2] = {};
    uint16_t greenPrimary[2] = {};
    uint16_t bluePrimary[2] = {};
    uint16_t whitePoint[2] = {};
    uint32_t maxMasteringLuminance = 0;
    uint32_t minMasteringLuminance = 0;
    uint16_t maxContentLightLevel = 0;
    uint16_t maxFrameAverageLightLevel = 0;
};
static_assert(sizeof(HdrMetadataHdr10) == 28, "HDR10 metadata is 28 bytes");

class SwapChain : public DeviceObject {
public:
    // `queue` is where the buffers are drawn; one reference of it is held.
    SwapChain(CommandQueue* queue, uintptr_t window, const SwapChainDesc1& desc, const SwapChainFullscreenDesc& fullscreen);
    // Makes the back buffers; false when a buffer cannot be made.
    bool MakeBuffers();

    // Back buffer `index` with a new reference.
    HResult GetBuffer(uint32_t index, Resource** buffer);
    uint32_t GetCurrentBackBufferIndex() const { return m_current; }
    HResult Present(uint32_t syncInterval, uint32_t flags);
    // New buffers of a new size, count or format (0 keeps each). kInvalidCall while a back
    // buffer is referenced outside the chain.
    HResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t flags);
    HResult GetDesc1(SwapChainDesc1* desc) const;
    // Exclusive full screen on `target` (none: the output under the window), or windowed.
    HResult SetFullscreenState(bool fullscreen, const Output* target);
    HResult GetFullscreenState(bool* fullscreen) const;
    // The display mode asked for the target (full screen) or the window's new client size.
    HResult ResizeTarget(const DisplayModeDesc& mode);
    HResult CheckColorSpaceSupport(uint32_t colorSpace, uint32_t* support) const;
    HResult SetColorSpace1(uint32_t colorSpace);
    HResult SetHDRMetaData(uint32_t type, uint32_t size, const void* metadata);

    // State the tests and the layer above read back.
    uintptr_t Window() const { return m_window; }
    uint32_t ColorSpace() const { return m_colorSpace; }
    uint32_t HdrMetadataType() const { return m_metadataType; }
    const HdrMetadataHdr10& HdrMetadata() const { return m_metadata; }
    const DisplayModeDesc& TargetMode() const { return m_targetMode; }
    const OutputProfile* FullscreenOutput() const { return m_fullscreen ? &m_fullscreenOutput : nullptr; }
    uint64_t PresentCount() const { return m_presents; }
    // The last presented image as 8-bit RGBA rows (width x 4 bytes each); empty before a present.
    // Waits until the queue has reached the last present.
    const std::vector<uint8_t>& LastPresentedImage();
    uint32_t LastPresentedWidth() const { return m_lastWidth; }
    uint32_t LastPresentedHeight() const { return m_lastHeight; }

protected:
    ~SwapChain() override;

private:
    void DropBuffers();
    // The output whose desktop area overlaps the window most; null when none does.
    const OutputProfile* OutputUnderWindow() const;
    void KeepImage(Resource* buffer);
    void MakeImage();
    void FinishPendingPresent();

    CommandQueue* m_queue;
    Fence* m_fence = nullptr;
    uint64_t m_fenceValue = 0;
    int32_t m_pendingBuffer = -1;  // presented, its image not yet taken
    uintptr_t m_window;
    SwapChainDesc1 m_desc;
    SwapChainFullscreenDesc m_fullscreenDesc;
    std::vector<Resource*> m_buffers;
    uint32_t m_current = 0;
    bool m_fullscreen = false;
    OutputProfile m_fullscreenOutput;
    DisplayModeDesc m_targetMode;
    uint32_t m_colorSpace = kColorSpaceRgbFullG22P709;
    uint32_t m_metadataType = kHdrMetadataTypeNone;
    HdrMetadataHdr10 m_metadata;
    uint64_t m_presents = 0;
    std::vector<uint8_t> m_lastBytes;  // the last presented buffer's bytes
    SubresourceLayout m_lastLayout;
    bool m_imageCurrent = false;
    std::vector<uint8_t> m_lastImage;
    std::vector<uint8_t> m_rgbRows;
    uint32_t m_lastWidth = 0;
    uint32_t m_lastHeight = 0;
};

// While set, every present answers kOccluded and shows nothing (a covered or minimised window).
void SetPresentsOccluded(bool occluded);
bool ArePresentsOccluded();

}  // namespace host::gpu
