#include "platform/app/MainWindowProc.h"

#include "host/window/Cursor.h"
#include "host/window/WindowSystem.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/app/ModalLoopTimer.h"
#include "platform/app/PlatformApplication.h"
#include "sound/SoundManager.h"

namespace {

constexpr int32_t kMaxTrackWidth = 7936;
constexpr int32_t kMaxTrackHeight = 4576;

// The last hit-test code of WM_SETCURSOR (the arrow is set only when it changes).
int64_t g_lastHitTest = -2;

// Sound goes quiet while the game window is inactive and comes back at the volume it had.
struct SoundMute {
    float volume = 0.0f;
    bool muted = false;
};
SoundMute g_mute;

void StopTimer()
{
    if (ModalLoopTimer* timer = ModalLoopTimer::Get())
        timer->Stop();
}

void FollowActivation(bool active)
{
    SoundManager* sound = SoundManager::Get();
    if (sound == nullptr || !sound->IsEngineRunning() || !sound->IsEnabled())
        return;
    if (!active && !g_mute.muted) {
        g_mute.volume = sound->GetMasterVolume();
        sound->SetMasterVolume(0.0f, 0.0f);
        g_mute.muted = true;
    } else if (active && g_mute.muted) {
        sound->SetMasterVolume(g_mute.volume, 0.0f);
        g_mute.volume = 0.0f;
        g_mute.muted = false;
    }
}

}  // namespace

int64_t MainWindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    PlatformApplication* application = GetPlatformApplication();
    switch (message) {
    case host::kMsgDestroy:
    case host::kMsgNcDestroy:
        StopTimer();
        host::PostQuit(0);
        break;
    case host::kMsgActivate: {
        const bool activeNow = host::LowWord(wParam) != 0;
        if (!activeNow)
            StopTimer();
        if (application != nullptr) {
            application->active = activeNow;
            application->activationChanged = true;
            if (application->initialised)
                FollowActivation(activeNow);
            const bool minimisedNow = host::HighWord(wParam) != 0;
            if (application->minimised != minimisedNow)
                application->minimised = minimisedNow;
        }
        if (!activeNow) {
            if (MainWindowHolder* holder = MainWindowHolder::Get())
                holder->UpdateCursorClip();
        }
        break;
    }
    case host::kMsgSetCursor: {
        const int64_t hitTest = host::LowWord(static_cast<uint64_t>(lParam));
        if (hitTest != g_lastHitTest) {
            if (hitTest == host::kHitClient)
                host::SetCurrentCursor(host::GetArrowCursor());
            g_lastHitTest = hitTest;
        }
        break;
    }
    case host::kMsgGetMinMaxInfo:
        if (lParam != 0) {
            auto* info = reinterpret_cast<host::MinMaxInfo*>(static_cast<uintptr_t>(lParam));
            info->maxTrackWidth = kMaxTrackWidth;
            info->maxTrackHeight = kMaxTrackHeight;
        }
        return 0;
    case host::kMsgSysCommand:
        // Alt opens no window menu, and no screen saver starts while the game runs.
        if ((wParam & 0xFFF0) == host::kSysCommandKeyMenu)
            return 0;
        if ((wParam & 0xFFF0) == host::kSysCommandScreenSave)
            return 1;
        break;
    case host::kMsgEnterMenuLoop:
    case host::kMsgEnterSizeMove:
        if (ModalLoopTimer* timer = ModalLoopTimer::Get())
            timer->Start();
        break;
    case host::kMsgExitMenuLoop:
    case host::kMsgExitSizeMove:
        StopTimer();
        break;
    default:
        break;
    }
    return host::DefaultWindowProcedure(window, message, wParam, lParam);
}

bool IsSoundMutedForInactivity()
{
    return g_mute.muted;
}

void ResetMainWindowState()
{
    g_lastHitTest = -2;
    g_mute = SoundMute{};
}
