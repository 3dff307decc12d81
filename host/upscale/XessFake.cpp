// The upscaling library stand-in: a context that must be initialised before it runs, optimal
// sizes from each quality setting's ratio, and execution as a bilinear scale.
#include "host/upscale/XessFake.h"

#include "host/upscale/BilinearScale.h"
#include "host/upscale/ModuleTables.h"
#include "host/upscale/SdkCallLog.h"

#include <map>
#include <mutex>

namespace host::upscale {

namespace xess_stand_in {

std::mutex g_lock;
XessFakeControl g_control;
std::map<xess::Context, bool> g_contexts;  // initialised
xess::Context g_nextContext = 1;

using Lock = std::lock_guard<std::mutex>;

xess::Result GetVersion(xess::Version* version)
{
    Lock lock(g_lock);
    CallLog().Record("xessGetVersion");
    if (g_control.failVersion || version == nullptr)
        return xess::kErrorInvalidArgument;
    *version = g_control.version;
    return xess::kOk;
}

xess::Result CreateContext(void* device, xess::Context* context)
{
    Lock lock(g_lock);
    CallLog().Record("xessD3D12CreateContext");
    if (g_control.failCreate || device == nullptr || context == nullptr)
        return xess::kErrorInvalidArgument;
    *context = g_nextContext++;
    g_contexts[*context] = false;
    ++g_control.liveContexts;
    return xess::kOk;
}

xess::Result IsOptimalDriver(xess::Context)
{
    CallLog().Record("xessIsOptimalDriver");
    return xess::kOk;
}

xess::Result Init(xess::Context context, const xess::InitParams& params)
{
    Lock lock(g_lock);
    CallLog().Record("xessD3D12Init", params.outputWidth, params.outputHeight, params.qualitySetting, params.initFlags);
    const auto found = g_contexts.find(context);
    if (found == g_contexts.end() || g_control.failInit)
        return xess::kErrorInvalidArgument;
    found->second = true;
    g_control.init = params;
    return xess::kOk;
}

xess::Result GetOptimalInputResolution(xess::Context context, uint32_t outputWidth, uint32_t outputHeight,
                                       uint32_t qualitySetting, uint32_t optimal[2], uint32_t minimum[2],
                                       uint32_t maximum[2])
{
    Lock lock(g_lock);
    CallLog().Record("xessGetOptimalInputResolution", outputWidth, outputHeight, qualitySetting);
    // Ratios of ultra performance to anti-aliasing.
    static constexpr float kRatios[7] = {3.0f, 2.0f, 1.7f, 1.5f, 1.3f, 1.2f, 1.0f};
    if (g_control.failOptimal || g_contexts.count(context) == 0 || qualitySetting < 100 || qualitySetting > 106)
        return xess::kErrorInvalidArgument;
    const float ratio = kRatios[qualitySetting - 100];
    optimal[0] = static_cast<uint32_t>(static_cast<float>(outputWidth) / ratio);
    optimal[1] = static_cast<uint32_t>(static_cast<float>(outputHeight) / ratio);
    minimum[0] = outputWidth / 3;
    minimum[1] = outputHeight / 3;
    maximum[0] = outputWidth;
    maximum[1] = outputHeight;
    return xess::kOk;
}

xess::Result SetVelocityScale(xess::Context context, float x, float y)
{
    Lock lock(g_lock);
    CallLog().Record("xessSetVelocityScale", static_cast<int64_t>(x * 1000.0f), static_cast<int64_t>(y * 1000.0f));
    if (g_contexts.count(context) == 0)
        return xess::kErrorInvalidArgument;
    g_control.velocityScale[0] = x;
    g_control.velocityScale[1] = y;
    return xess::kOk;
}

xess::Result Execute(xess::Context context, void* commandList, const xess::ExecuteParams& params)
{
    {
        Lock lock(g_lock);
        CallLog().Record("xessD3D12Execute", params.inputWidth, params.inputHeight, params.reset ? 1 : 0,
                         params.responsiveMask != nullptr ? 1 : 0);
        const auto found = g_contexts.find(context);
        if (found == g_contexts.end() || !found->second)
            return xess::kErrorUninitialized;
        g_control.execute = params;
    }
    return RecordBilinearScale(static_cast<host::gpu::CommandList*>(commandList),
                               static_cast<host::gpu::Resource*>(params.color), params.inputWidth, params.inputHeight,
                               static_cast<host::gpu::Resource*>(params.output))
               ? xess::kOk
               : xess::kErrorInvalidArgument;
}

xess::Result DestroyContext(xess::Context context)
{
    Lock lock(g_lock);
    CallLog().Record("xessDestroyContext");
    if (g_contexts.erase(context) == 0)
        return xess::kErrorInvalidArgument;
    --g_control.liveContexts;
    return xess::kOk;
}

const ModuleEntry kEntries[] = {
    {"xessGetVersion", reinterpret_cast<void*>(&GetVersion)},
    {"xessD3D12CreateContext", reinterpret_cast<void*>(&CreateContext)},
    {"xessIsOptimalDriver", reinterpret_cast<void*>(&IsOptimalDriver)},
    {"xessD3D12Init", reinterpret_cast<void*>(&Init)},
    {"xessGetOptimalInputResolution", reinterpret_cast<void*>(&GetOptimalInputResolution)},
    {"xessSetVelocityScale", reinterpret_cast<void*>(&SetVelocityScale)},
    {"xessD3D12Execute", reinterpret_cast<void*>(&Execute)},
    {"xessDestroyContext", reinterpret_cast<void*>(&DestroyContext)},
};

}  // namespace xess_stand_in

XessFakeControl& XessFake()
{
    return xess_stand_in::g_control;
}

void ResetXessFake()
{
    xess_stand_in::Lock lock(xess_stand_in::g_lock);
    xess_stand_in::g_control = XessFakeControl();
    xess_stand_in::g_contexts.clear();
}

ModuleTable XessModuleTable()
{
    return {xess_stand_in::kEntries, sizeof(xess_stand_in::kEntries) / sizeof(xess_stand_in::kEntries[0])};
}

}  // namespace host::upscale
