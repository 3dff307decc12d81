#include "platform/app/SplashWindow.h"

#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "host/window/WindowSystem.h"

namespace {

int64_t SplashWindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case host::kMsgPaint:
        if (const auto* splash = reinterpret_cast<const SplashWindow*>(host::GetWindowUserData(window)))
            splash->Paint();
        return 0;
    case host::kMsgDestroy:
        return 0;
    default:
        return host::DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

// The start-up picture: the program's colours in a soft vertical gradient with a band across
// the middle (there is no resource file to take a picture from).
std::vector<uint8_t> MakePicture()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(SplashWindow::kWidth) * SplashWindow::kHeight * 3);
    for (int32_t y = 0; y < SplashWindow::kHeight; ++y) {
        const bool band = y > SplashWindow::kHeight * 9 / 20 && y < SplashWindow::kHeight * 11 / 20;
        for (int32_t x = 0; x < SplashWindow::kWidth; ++x) {
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * SplashWindow::kWidth + x) * 3];
            pixel[0] = static_cast<uint8_t>(band ? 200 : 20 + y * 40 / SplashWindow::kHeight);
            pixel[1] = static_cast<uint8_t>(band ? 170 : 24 + y * 30 / SplashWindow::kHeight);
            pixel[2] = static_cast<uint8_t>(band ? 110 : 40 + y * 60 / SplashWindow::kHeight);
        }
    }
    return pixels;
}

}  // namespace

SplashWindow::~SplashWindow()
{
    if (m_window != host::kNoWindow)
        host::DestroyHostWindow(m_window);
}

Result SplashWindow::Open(int32_t showCommand, uint32_t)
{
    m_bitmap = MakePicture();
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    host::GetPrimaryScreenSize(&screenWidth, &screenHeight);
    host::WindowCreateInfo info;
    info.title = "TORVALE DEMO Splash";
    info.width = kWidth;
    info.height = kHeight;
    info.x = (screenWidth - kWidth) / 2;
    info.y = (screenHeight - kHeight) / 2;
    info.visible = showCommand != 0;
    info.borderless = true;
    info.toolWindow = true;
    info.procedure = SplashWindowProc;
    info.userData = reinterpret_cast<uintptr_t>(this);
    m_window = host::CreateHostWindow(info);
    if (m_window == host::kNoWindow)
        return ReportSystemError(8);  // not enough resources for the window
    Paint();
    return kResultOk;
}

void SplashWindow::Paint() const
{
    if (m_window != host::kNoWindow && !m_bitmap.empty())
        host::PaintWindowImage(m_window, m_bitmap.data(), kWidth, kHeight, kWidth * 3);
}

void SplashWindow::Close()
{
    if (m_window != host::kNoWindow) {
        host::SetWindowUserData(m_window, 0);
        host::DestroyHostWindow(m_window);
    }
    m_window = host::kNoWindow;
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    RequestGameWindowShow();
}

bool RequestGameWindowShow()
{
    // The window is shown by the device's next frame end, on the thread that owns the window's
    // state; the window's own show state makes the request count once.
    const GpuDevice* device = GpuDevice::Get();
    GameWindow* window = device != nullptr ? device->GetMainWindow() : nullptr;
    return window != nullptr && window->RequestShow();
}
