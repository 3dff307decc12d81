#include "platform/app/MainWindowProc.h"

#include "host/window/WindowSystem.h"
#include "platform/app/PlatformApplication.h"

int64_t MainWindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    PlatformApplication* application = GetPlatformApplication();
    switch (message) {
    case host::kMsgDestroy:
    case host::kMsgNcDestroy:
        host::PostQuit(0);
        break;
    case host::kMsgActivate:
        if (application != nullptr) {
            const bool activeNow = host::LowWord(wParam) != 0;
            application->active = activeNow;
            application->activationChanged = true;
            const bool minimisedNow = host::HighWord(wParam) != 0;
            if (application->minimised != minimisedNow)
                application->minimised = minimisedNow;
            // Muting sound on deactivation and the cursor clip's release join here.
        }
        break;
    default:
        break;
    }
    return host::DefaultWindowProcedure(window, message, wParam, lParam);
}
