#include "host/window/Cursor.h"

#include "host/window/VideoWindow.h"
#include "host/window/WindowSystem.h"

#include <map>

namespace host {
namespace {

struct CursorRecord {
    SDL_Cursor* video = nullptr;  // null without a video driver that draws cursors
    int32_t width = 0;
    int32_t height = 0;
};

constexpr CursorHandle kArrowCursor = 1;

struct CursorSystem {
    std::map<CursorHandle, CursorRecord> cursors;
    CursorHandle next = 0x100;
    CursorHandle current = kArrowCursor;
    SDL_Cursor* arrow = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    // The last motion the pump saw, in its window's coordinates; kNoWindow once taken.
    WindowHandle movedIn = kNoWindow;
    int32_t movedX = 0;
    int32_t movedY = 0;
    bool clipped = false;
    ScreenRect clip;
    WindowHandle capture = kNoWindow;
    SDL_Window* grabbed = nullptr;
};

CursorSystem& Cursors()
{
    static CursorSystem system;
    return system;
}

bool VideoRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void ApplyVideoCursor()
{
    CursorSystem& system = Cursors();
    if (!VideoRunning())
        return;
    if (system.current == kNoCursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* shape = nullptr;
    if (system.current == kArrowCursor) {
        if (system.arrow == nullptr)
            system.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        shape = system.arrow;
    } else {
        auto found = system.cursors.find(system.current);
        if (found != system.cursors.end())
            shape = found->second.video;
    }
    if (shape != nullptr)
        SDL_SetCursor(shape);
    SDL_ShowCursor(SDL_ENABLE);
}

void ReleaseGrab()
{
    CursorSystem& system = Cursors();
    if (system.grabbed != nullptr && VideoRunning()) {
        SDL_SetWindowMouseRect(system.grabbed, nullptr);
        SDL_SetWindowMouseGrab(system.grabbed, SDL_FALSE);
    }
    system.grabbed = nullptr;
}

bool WindowOrigin(WindowHandle window, int32_t* x, int32_t* y)
{
    return GetHostWindowPosition(window, x, y);
}

}  // namespace

CursorHandle CreateCursorFromImage(const uint8_t* rgba, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 256 || height > 256)
        return kNoCursor;
    CursorSystem& system = Cursors();
    CursorRecord record;
    record.width = width;
    record.height = height;
    if (VideoRunning()) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface != nullptr) {
            record.video = SDL_CreateColorCursor(surface, hotX, hotY);
            SDL_FreeSurface(surface);
        }
    }
    const CursorHandle handle = system.next++;
    system.cursors[handle] = record;
    return handle;
}

CursorHandle GetArrowCursor()
{
    return kArrowCursor;
}

bool DestroyCursor(CursorHandle cursor)
{
    CursorSystem& system = Cursors();
    auto found = system.cursors.find(cursor);
    if (found == system.cursors.end())
        return false;
    if (system.current == cursor) {
        system.current = kArrowCursor;
        ApplyVideoCursor();
    }
    if (found->second.video != nullptr)
        SDL_FreeCursor(found->second.video);
    system.cursors.erase(found);
    return true;
}

CursorHandle SetCurrentCursor(CursorHandle cursor)
{
    CursorSystem& system = Cursors();
    const CursorHandle previous = system.current;
    if (cursor != kNoCursor && cursor != kArrowCursor && system.cursors.count(cursor) == 0)
        cursor = kArrowCursor;
    system.current = cursor;
    if (cursor != previous)
        ApplyVideoCursor();
    return previous;
}

CursorHandle GetCurrentCursor()
{
    return Cursors().current;
}

uint32_t CursorCount()
{
    return static_cast<uint32_t>(Cursors().cursors.size());
}

bool GetClientRectangle(WindowHandle window, ScreenRect* rect)
{
    int32_t width = 0;
    int32_t height = 0;
    if (!GetWindowClientSize(window, &width, &height))
        return false;
    *rect = ScreenRect{0, 0, width, height};
    return true;
}

bool GetWindowRectangle(WindowHandle window, ScreenRect* rect)
{
    int32_t x = 0;
    int32_t y = 0;
    ScreenRect client;
    if (!WindowOrigin(window, &x, &y) || !GetClientRectangle(window, &client))
        return false;
    *rect = ScreenRect{x, y, x + client.right, y + client.bottom};
    return true;
}

bool ClientToScreen(WindowHandle window, int32_t* x, int32_t* y)
{
    int32_t left = 0;
    int32_t top = 0;
    if (!WindowOrigin(window, &left, &top))
        return false;
    *x += left;
    *y += top;
    return true;
}

bool ScreenToClient(WindowHandle window, int32_t* x, int32_t* y)
{
    int32_t left = 0;
    int32_t top = 0;
    if (!WindowOrigin(window, &left, &top))
        return false;
    *x -= left;
    *y -= top;
    return true;
}

void GetCursorScreenPosition(int32_t* x, int32_t* y)
{
    CursorSystem& system = Cursors();
    if (system.movedIn != kNoWindow) {
        int32_t screenX = system.movedX;
        int32_t screenY = system.movedY;
        if (ClientToScreen(system.movedIn, &screenX, &screenY)) {
            system.x = screenX;
            system.y = screenY;
        }
        system.movedIn = kNoWindow;
    }
    *x = system.x;
    *y = system.y;
}

void SetCursorScreenPosition(int32_t x, int32_t y)
{
    CursorSystem& system = Cursors();
    system.movedIn = kNoWindow;
    system.x = x;
    system.y = y;
    if (!VideoRunning())
        return;
    const WindowHandle active = GetActiveHostWindow();
    if (SDL_Window* video = VideoWindowOf(active)) {
        int32_t clientX = x;
        int32_t clientY = y;
        ScreenToClient(active, &clientX, &clientY);
        SDL_WarpMouseInWindow(video, clientX, clientY);
    }
}

void CaptureMouse(WindowHandle window)
{
    CursorSystem& system = Cursors();
    if (window != kNoWindow && !IsHostWindow(window))
        return;
    system.capture = window;
    if (VideoRunning())
        SDL_CaptureMouse(window != kNoWindow ? SDL_TRUE : SDL_FALSE);
}

WindowHandle MouseCaptureWindow()
{
    return Cursors().capture;
}

bool ClipCursorTo(const ScreenRect* rect)
{
    CursorSystem& system = Cursors();
    if (rect == nullptr) {
        system.clipped = false;
        system.clip = ScreenRect{};
        ReleaseGrab();
        return true;
    }
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    system.clipped = true;
    system.clip = *rect;
    // The pointer stays inside the program's focused window: confine it there.
    const WindowHandle active = GetActiveHostWindow();
    SDL_Window* video = VideoWindowOf(active);
    if (video != system.grabbed)
        ReleaseGrab();
    if (video != nullptr) {
        int32_t left = rect->left;
        int32_t top = rect->top;
        ScreenToClient(active, &left, &top);
        const SDL_Rect confined{left, top, rect->right - rect->left, rect->bottom - rect->top};
        SDL_SetWindowMouseRect(video, &confined);
        SDL_SetWindowMouseGrab(video, SDL_TRUE);
        system.grabbed = video;
    }
    return true;
}

bool GetCursorClip(ScreenRect* rect)
{
    const CursorSystem& system = Cursors();
    if (!system.clipped)
        return false;
    *rect = system.clip;
    return true;
}

void NoteCursorMoved(WindowHandle window, int32_t x, int32_t y)
{
    CursorSystem& system = Cursors();
    system.movedIn = window;
    system.movedX = x;
    system.movedY = y;
}

void ResetCursorState()
{
    CursorSystem& system = Cursors();
    ReleaseGrab();
    if (system.capture != kNoWindow && VideoRunning())
        SDL_CaptureMouse(SDL_FALSE);
    for (auto& entry : system.cursors) {
        if (entry.second.video != nullptr)
            SDL_FreeCursor(entry.second.video);
    }
    if (system.arrow != nullptr)
        SDL_FreeCursor(system.arrow);
    system = CursorSystem{};
}

}  // namespace host
