#include "platform/app/MainWindowHolder.h"

#include "gpu/GpuDevice.h"
#include "host/window/Cursor.h"
#include "host/window/WindowSystem.h"
#include "platform/app/PlatformApplication.h"

namespace {
MainWindowHolder* g_holder = nullptr;
}

MainWindowHolder::MainWindowHolder()
{
    g_holder = this;
}

MainWindowHolder::~MainWindowHolder()
{
    splash.Close();
    if (g_holder == this)
        g_holder = nullptr;
}

MainWindowHolder* MainWindowHolder::Get()
{
    return g_holder;
}

Result MainWindowHolder::UpdateCursorClip()
{
    const GpuDevice* device = GpuDevice::Get();
    const host::WindowHandle window = device != nullptr ? device->GetWindowHandle() : host::kNoWindow;
    const PlatformApplication* application = GetPlatformApplication();
    const bool active = application != nullptr && application->active;
    if (cursorClip && active && window != host::kNoWindow && window == host::GetActiveHostWindow()) {
        host::ScreenRect client;
        if (!host::GetClientRectangle(window, &client)) {
            host::ClipCursorTo(nullptr);
            return ReportSystemError(1400);  // not a window
        }
        if (client.left == 0 && client.top == 0 && client.right == 0 && client.bottom == 0) {
            host::ClipCursorTo(nullptr);
            return -1;
        }
        host::ScreenRect wanted = client;
        host::ClientToScreen(window, &wanted.left, &wanted.top);
        host::ClientToScreen(window, &wanted.right, &wanted.bottom);
        host::ScreenRect current;
        if (!host::GetCursorClip(&current) || !(current == wanted))
            host::ClipCursorTo(&wanted);
        return kResultOk;
    }
    host::ClipCursorTo(nullptr);
    return kResultOk;
}
