#include "platform/app/ModalLoopTimer.h"

#include "gpu/GpuDevice.h"
#include "host/window/WindowSystem.h"
#include "platform/app/PlatformApplication.h"

#include <new>

namespace {

ModalLoopTimer* g_timer = nullptr;   // reached by the window procedure
ModalLoopTimer* g_owned = nullptr;   // freed by Destroy

void ModalLoopTimerProc(host::WindowHandle, uint32_t, uintptr_t, uint32_t)
{
    ModalLoopTimer* timer = g_timer;
    if (timer == nullptr)
        return;
    if (timer->context != nullptr && timer->RunTick())
        return;
    timer->Stop();
}

bool TickPlatform(MainWindowHolder*)
{
    PlatformApplication* application = GetPlatformApplication();
    return application != nullptr && application->Tick();
}

}  // namespace

ModalLoopTimer* ModalLoopTimer::Get()
{
    return g_timer;
}

void ModalLoopTimer::Destroy()
{
    if (g_timer == g_owned)
        g_timer = nullptr;
    delete g_owned;
    g_owned = nullptr;
}

void ModalLoopTimer::Start()
{
    if (window == host::kNoWindow || timerId != 0)
        return;
    timerId = host::SetWindowTimer(window, kTimerId, kIntervalMs, ModalLoopTimerProc);
}

void ModalLoopTimer::Stop()
{
    if (timerId == 0)
        return;
    host::KillWindowTimer(window, timerId);
    timerId = 0;
}

bool ModalLoopTimer::RunTick()
{
    return callback != nullptr && callback(context);
}

Result CreateModalLoopTimer(MainWindowHolder* holder)
{
    if (g_timer != nullptr || g_owned != nullptr)
        return ResultCode(0x96020000);
    ModalLoopTimer* timer = new (std::nothrow) ModalLoopTimer();
    if (timer == nullptr)
        return ResultCode(0x96020000);
    const GpuDevice* device = GpuDevice::Get();
    timer->window = device != nullptr ? device->GetWindowHandle() : host::kNoWindow;
    timer->context = holder;
    timer->callback = TickPlatform;
    g_timer = timer;
    g_owned = timer;
    return kResultOk;
}

void StopModalLoopTimer()
{
    if (g_timer != nullptr)
        g_timer->Stop();
    g_timer = nullptr;
}
