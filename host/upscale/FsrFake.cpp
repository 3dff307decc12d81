// The effects library stand-in: contexts are numbered records of their creation description;
// the upscale dispatch is a bilinear scale, the frame-generation swap chain a plain swap chain
// made through the given factory.
#include "host/upscale/FsrFake.h"

#include "host/gpu/Factory.h"
#include "host/gpu/SwapChain.h"
#include "host/upscale/BilinearScale.h"
#include "host/upscale/ModuleTables.h"
#include "host/upscale/SdkCallLog.h"

#include <map>
#include <mutex>

namespace host::upscale {

namespace fsr_stand_in {

std::mutex g_lock;
FsrFakeControl g_control;
std::map<fsr::Context, fsr::DescType> g_contexts;
fsr::Context g_nextContext = 1;

using Lock = std::lock_guard<std::mutex>;

fsr::DescType TypeOf(const void* desc)
{
    return *static_cast<const fsr::DescType*>(desc);
}

fsr::Result CreateContext(fsr::Context* context, const void* desc)
{
    if (context == nullptr || desc == nullptr)
        return fsr::kErrorInvalidArgument;
    Lock lock(g_lock);
    *context = 0;
    const fsr::DescType type = TypeOf(desc);
    switch (type) {
    case fsr::DescType::kCreateUpscale: {
        const auto& create = *static_cast<const fsr::CreateUpscale*>(desc);
        CallLog().Record("ffxCreateContext", static_cast<int64_t>(type), create.flags, create.maxUpscaleWidth,
                         create.maxUpscaleHeight);
        if (g_control.failCreateUpscale)
            return fsr::kErrorCreateFailed;
        g_control.createUpscale = create;
        break;
    }
    case fsr::DescType::kCreateFrameGeneration: {
        const auto& create = *static_cast<const fsr::CreateFrameGeneration*>(desc);
        CallLog().Record("ffxCreateContext", static_cast<int64_t>(type), create.flags, create.displayWidth,
                         create.displayHeight);
        if (g_control.failCreateFrameGeneration)
            return fsr::kErrorCreateFailed;
        g_control.createFrameGeneration = create;
        break;
    }
    case fsr::DescType::kCreateSwapChainForWindow: {
        const auto& create = *static_cast<const fsr::CreateSwapChainForWindow*>(desc);
        CallLog().Record("ffxCreateContext", static_cast<int64_t>(type), 0,
                         create.desc != nullptr ? create.desc->width : 0, create.desc != nullptr ? create.desc->height : 0);
        if (g_control.failCreateSwapChain || create.factory == nullptr || create.desc == nullptr ||
            create.swapChain == nullptr ||
            host::gpu::Failed(create.factory->CreateSwapChainForHwnd(create.queue, create.window, *create.desc,
                                                                     create.fullscreenDesc, create.swapChain)))
            return fsr::kErrorCreateFailed;
        ++g_control.swapChainsMade;
        break;
    }
    default: return fsr::kErrorInvalidArgument;
    }
    *context = g_nextContext++;
    g_contexts[*context] = type;
    ++g_control.liveContexts;
    return fsr::kOk;
}

fsr::Result DestroyContext(fsr::Context* context)
{
    if (context == nullptr)
        return fsr::kErrorInvalidArgument;
    Lock lock(g_lock);
    const auto found = g_contexts.find(*context);
    CallLog().Record("ffxDestroyContext", found != g_contexts.end() ? static_cast<int64_t>(found->second) : -1);
    if (found == g_contexts.end())
        return fsr::kErrorInvalidArgument;
    g_contexts.erase(found);
    --g_control.liveContexts;
    *context = 0;
    return fsr::kOk;
}

fsr::Result Configure(fsr::Context* context, const void* desc)
{
    if (context == nullptr || desc == nullptr)
        return fsr::kErrorInvalidArgument;
    Lock lock(g_lock);
    if (g_contexts.count(*context) == 0)
        return fsr::kErrorInvalidArgument;
    const fsr::DescType type = TypeOf(desc);
    if (type == fsr::DescType::kConfigureFrameGeneration) {
        const auto& configure = *static_cast<const fsr::ConfigureFrameGeneration*>(desc);
        CallLog().Record("ffxConfigure", static_cast<int64_t>(type), configure.enabled ? 1 : 0, configure.rectangle.x,
                         configure.rectangle.width);
        g_control.configureFrameGeneration = configure;
        return fsr::kOk;
    }
    if (type == fsr::DescType::kConfigureSwapChainUi) {
        const auto& configure = *static_cast<const fsr::ConfigureSwapChainUi*>(desc);
        CallLog().Record("ffxConfigure", static_cast<int64_t>(type), configure.userInterfaceResource != nullptr ? 1 : 0);
        g_control.swapChainUiResource = configure.userInterfaceResource != nullptr;
        return fsr::kOk;
    }
    return fsr::kErrorInvalidArgument;
}

fsr::Result Query(fsr::Context* context, void* desc)
{
    if (context == nullptr || desc == nullptr || TypeOf(desc) != fsr::DescType::kQueryRenderResolution)
        return fsr::kErrorInvalidArgument;
    Lock lock(g_lock);
    auto& query = *static_cast<fsr::QueryRenderResolution*>(desc);
    CallLog().Record("ffxQuery", query.qualityMode, query.displayWidth, query.displayHeight);
    if (g_control.failQuery || g_contexts.count(*context) == 0 || query.qualityMode > 4 ||
        query.renderWidth == nullptr || query.renderHeight == nullptr)
        return fsr::kErrorInvalidArgument;
    static constexpr float kRatios[5] = {1.0f, 1.5f, 1.7f, 2.0f, 3.0f};
    *query.renderWidth = g_control.renderWidth != 0
                             ? g_control.renderWidth
                             : static_cast<uint32_t>(static_cast<float>(query.displayWidth) / kRatios[query.qualityMode]);
    *query.renderHeight = g_control.renderHeight != 0
                              ? g_control.renderHeight
                              : static_cast<uint32_t>(static_cast<float>(query.displayHeight) / kRatios[query.qualityMode]);
    return fsr::kOk;
}

fsr::Result Dispatch(fsr::Context* context, const void* desc)
{
    if (context == nullptr || desc == nullptr)
        return fsr::kErrorInvalidArgument;
    std::unique_lock<std::mutex> lock(g_lock);
    if (g_contexts.count(*context) == 0)
        return fsr::kErrorInvalidArgument;
    const fsr::DescType type = TypeOf(desc);
    if (type == fsr::DescType::kDispatchUpscale) {
        const auto& dispatch = *static_cast<const fsr::DispatchUpscale*>(desc);
        CallLog().Record("ffxDispatch", static_cast<int64_t>(type), dispatch.renderWidth, dispatch.renderHeight,
                         dispatch.reset ? 1 : 0);
        g_control.dispatchUpscale = dispatch;
        lock.unlock();
        return RecordBilinearScale(static_cast<host::gpu::CommandList*>(dispatch.commandList),
                                   static_cast<host::gpu::Resource*>(dispatch.color), dispatch.renderWidth,
                                   dispatch.renderHeight, static_cast<host::gpu::Resource*>(dispatch.output))
                   ? fsr::kOk
                   : fsr::kErrorInvalidArgument;
    }
    if (type == fsr::DescType::kDispatchFrameGenerationPrepare) {
        const auto& dispatch = *static_cast<const fsr::DispatchFrameGenerationPrepare*>(desc);
        CallLog().Record("ffxDispatch", static_cast<int64_t>(type), dispatch.renderWidth, dispatch.renderHeight,
                         static_cast<int64_t>(dispatch.frameId));
        g_control.dispatchPrepare = dispatch;
        return fsr::kOk;
    }
    return fsr::kErrorInvalidArgument;
}

const ModuleEntry kEntries[] = {
    {"ffxCreateContext", reinterpret_cast<void*>(&CreateContext)},
    {"ffxConfigure", reinterpret_cast<void*>(&Configure)},
    {"ffxDispatch", reinterpret_cast<void*>(&Dispatch)},
    {"ffxQuery", reinterpret_cast<void*>(&Query)},
    {"ffxDestroyContext", reinterpret_cast<void*>(&DestroyContext)},
};

}  // namespace fsr_stand_in

FsrFakeControl& FsrFake()
{
    return fsr_stand_in::g_control;
}

void ResetFsrFake()
{
    fsr_stand_in::Lock lock(fsr_stand_in::g_lock);
    fsr_stand_in::g_control = FsrFakeControl();
    fsr_stand_in::g_contexts.clear();
}

ModuleTable FsrModuleTable()
{
    return {fsr_stand_in::kEntries, sizeof(fsr_stand_in::kEntries) / sizeof(fsr_stand_in::kEntries[0])};
}

}  // namespace host::upscale
