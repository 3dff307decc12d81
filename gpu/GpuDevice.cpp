#include "gpu/GpuDevice.h"

#include "gpu/CommandMemory.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/OverflowUploadBlocks.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/heap/LargePageDescriptorPool.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/input/InputLayoutCache.h"
#include "host/gpu/Allocator.h"
#include "host/gpu/Device.h"

#include "platform/jobs/JobWorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

TORVALE_DEFINE_RUNTIME_TYPE(GpuDevice, NativeGpuDevice);

namespace {
Result g_nextInitializeResult = kResultOk;
bool g_presentPacing = true;
constexpr auto kRefreshInterval = std::chrono::microseconds(16667);
}  // namespace

void GpuDevice::SetNextInitializeResult(Result result)
{
    g_nextInitializeResult = result;
}

void GpuDevice::SetPresentPacing(bool enabled)
{
    g_presentPacing = enabled;
}

namespace {
constexpr uint32_t kUploadAlignment = 256;

Result Refuse(Result code)
{
    return ReportResult("GpuDevice::Initialize", nullptr, code, kLevelError);
}
}  // namespace

Result GpuDevice::Initialize(const GpuDeviceDesc& description)
{
    m_scale = description.scale;
    m_vsync = description.vsync;
    m_requestedFrameRate[0] = description.frameRateNumerator;
    m_requestedFrameRate[1] = description.frameRateDenominator;
    m_recorderCount = std::min(description.recorderCount, kMaxRecorders);
    m_parallelTranslation = description.parallelTranslation;
    m_graphicsApi = description.graphicsApi;
    m_deviceState = GpuDeviceState::kCreated;
    m_frameCounter = 0;
    ResetFrameSlots();

    const uint16_t capacities[3] = {ShaderNameTable::kConstantBufferCapacity, ShaderNameTable::kTextureCapacity,
                                    ShaderNameTable::kSamplerCapacity};
    for (uint32_t i = 0; i < 3; ++i)
        if (!m_names[i].Initialize(capacities[i]))
            return Refuse(kResultDeviceObjectNotCreated);
    m_inputLayouts = std::make_unique<InputLayoutCache>();

    // Every general pool worker binds a recorder of its own and the main thread takes the first:
    // fewer recorders than that would hand a worker one past the end.
    const uint32_t poolWorkers = m_generalPool != nullptr ? m_generalPool->GetWorkerCount() : 0;
    if (m_recorderCount == 0 || poolWorkers + 1 > m_recorderCount)
        return Refuse(kResultDeviceObjectNotCreated);

    m_renderWorkerCount = m_graphicsApi == kGraphicsApiNative ? 7 : 1;

    // The native device: refused before any native object exists for an API this layer does not know.
    if (m_graphicsApi != kGraphicsApiNone && m_graphicsApi != kGraphicsApiNative)
        return Refuse(kResultGraphicsApiUnknown);
    const Result injected = g_nextInitializeResult;
    g_nextInitializeResult = kResultOk;
    if (injected < 0)
        return injected;
    const Result native = CreateNativeDevice(description);
    if (native < 0)
        return Refuse(native);

    // Recording and the first frame need both blocks: start-up stops here without them.
    if (const Result memory = CreateFrameMemory(description); memory < 0)
        return Refuse(memory);

    // Each render worker needs a native command context; without a native device none exists.
    if (m_graphicsApi != kGraphicsApiNative)
        return Refuse(kResultDeviceObjectNotCreated);

    if (m_requestedFrameRate[0] == 0 && m_requestedFrameRate[1] == 0) {
        const RefreshRate desktop = GetDesktopRefreshRate();
        m_requestedFrameRate[0] = desktop.numerator;
        m_requestedFrameRate[1] = desktop.denominator;
    }
    m_frameRate[0] = m_requestedFrameRate[0];
    m_frameRate[1] = m_requestedFrameRate[1];

    if (const Result window = CreateMainWindow(description); window < 0)
        return Refuse(window);
    return injected != kResultOk ? injected : native;
}

Result GpuDevice::CreateFrameMemory(const GpuDeviceDesc& description)
{
    // Two halves, each a multiple of 16 bytes; an empty half is no command memory.
    m_commandHalfSize = (description.commandMemorySize / 2) & ~15u;
    if (m_commandHalfSize != 0)
        m_commandMemory.reset(new (std::nothrow) uint8_t[description.commandMemorySize]);
    if (m_commandMemory == nullptr) {
        m_commandHalfSize = 0;
        return kResultDeviceNoMemory;
    }
    const uint32_t uploadSize = description.uploadMemorySize & ~15u;
    if (uploadSize != 0)
        m_uploadMemory =
            static_cast<uint8_t*>(::operator new(uploadSize, std::align_val_t(kUploadAlignment), std::nothrow));
    if (m_uploadMemory == nullptr)
        return kResultDeviceNoMemory;
    m_uploadSize = uploadSize;
    m_commandState->Attach(m_commandMemory.get(), m_commandHalfSize);
    m_overflow.reset(new (std::nothrow) OverflowUploadBlocks());
    if (m_overflow == nullptr)
        return kResultDeviceNoMemory;
    return kResultOk;
}

void GpuDevice::FreeFrameMemory()
{
    m_commandState->Attach(nullptr, 0);
    m_commandMemory.reset();
    m_commandHalfSize = 0;
    if (m_uploadMemory != nullptr)
        ::operator delete(m_uploadMemory, std::align_val_t(kUploadAlignment));
    m_uploadMemory = nullptr;
    m_uploadSize = 0;
    m_overflow.reset();
}

Result GpuDevice::CreateMainWindow(const GpuDeviceDesc& description)
{
    host::WindowCreateInfo info;
    info.title = description.windowTitle;
    info.width = static_cast<int32_t>(description.width);
    info.height = static_cast<int32_t>(description.height);
    info.x = description.x;
    info.y = description.y;
    info.procedure = description.windowProcedure;
    info.visible = (description.windowStyle & kWindowStyleVisible) != 0;
    info.borderless = (description.windowStyle & kWindowStylePopup) != 0;
    m_window = host::CreateHostWindow(info);
    if (m_window == host::kNoWindow)
        return kResultDeviceObjectNotCreated;
    return kResultOk;
}

GpuDevice::GpuDevice() : m_commandState(std::make_unique<CommandMemory>()) {}

GpuDevice::~GpuDevice()
{
    FreeFrameMemory();
}

void GpuDevice::Shutdown()
{
    FreeFrameMemory();
    for (uint32_t i = 3; i-- > 0;)
        m_names[i].Clear();
    if (m_inputLayouts != nullptr)
        m_inputLayouts->Clear();
    m_inputLayouts.reset();
    if (m_window != host::kNoWindow && host::IsHostWindow(m_window))
        host::DestroyHostWindow(m_window);
    m_window = host::kNoWindow;
}

void GpuDevice::ReleaseNativeDevice()
{
    NativeGpuDevice::ReleaseNativeDevice();
}

void GpuDevice::BeginFrame()
{
    m_commandState->BeginFrame();
    // The query manager follows its pool's size and the frame parity.
    if (m_queryManager != nullptr)
        m_queryManager->BeginFrame(m_frameNumber);
}

void GpuDevice::MidFrame()
{
}

void GpuDevice::EndFrame()
{
    for (auto& pool : m_largePagePools)
        if (pool != nullptr)
            pool->AdvanceFrame();
    if (m_overflow != nullptr)
        m_overflow->EndFrame();
    ++m_frameNumber;
    m_frameCounter = (m_frameCounter + 1) & 0x7FFFFFFF;
    ++m_presented;
    if (!g_presentPacing)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_nextPresent <= now || m_nextPresent - now > kRefreshInterval)
        m_nextPresent = now + kRefreshInterval;
    std::this_thread::sleep_until(m_nextPresent);
    m_nextPresent += kRefreshInterval;
}

void GpuDevice::SetFrameValues(uint32_t first, uint32_t second)
{
    m_frameValues[0] = first;
    m_frameValues[1] = second;
}

bool GpuDevice::GetFrameRateChoices(std::vector<RefreshRate>& choices, const DisplayModeInfo* mode)
{
    const RefreshRate rate =
        mode != nullptr ? RefreshRate{mode->refreshNumerator, mode->refreshDenominator} : GetDesktopRefreshRate();
    ::GetFrameRateChoices(choices, rate);
    return true;
}

uint8_t* GpuDevice::AllocateOverflowUpload(uint32_t size)
{
    if (m_graphicsApi != kGraphicsApiNative || m_overflow == nullptr)
        return nullptr;
    return m_overflow->Allocate(size);
}
