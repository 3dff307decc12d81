#include "platform/input/CursorState.h"

#include "host/window/WindowSystem.h"
#include "platform/input/ActiveGameWindow.h"

namespace {

int64_t CursorSubclassProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                           uintptr_t referenceData)
{
    reinterpret_cast<CursorState*>(referenceData)->HandleMessage(message, wParam, lParam);
    return host::CallNextProcedure(window, message, wParam, lParam);
}

}  // namespace

bool CursorState::Attach(host::WindowHandle target)
{
    window = target;
    return host::AttachSubclassProcedure(target, CursorSubclassProc, 0, reinterpret_cast<uintptr_t>(this));
}

void CursorState::Detach()
{
    for (host::CursorHandle& handle : shapes)
        handle = host::kNoCursor;
    if (window != host::kNoWindow)
        host::DetachSubclassProcedure(window, CursorSubclassProc, 0);
    host::ClipCursorTo(nullptr);
}

void CursorState::ApplyCursor() const
{
    if ((flags & kVisible) == 0) {
        host::SetCurrentCursor(host::kNoCursor);
        return;
    }
    const bool hasShape = shape >= 0 && shape < static_cast<int32_t>(kShapeCount) && shapes[shape] != host::kNoCursor;
    host::SetCurrentCursor(hasShape ? shapes[shape] : host::GetArrowCursor());
}

void CursorState::UpdateClip() const
{
    if ((flags & kClip) != 0 && window == ActiveGameWindow() && (flags & kSizeChanged) == 0) {
        host::ScreenRect client;
        if (host::GetClientRectangle(window, &client) && host::ClientToScreen(window, &client.left, &client.top) &&
            host::ClientToScreen(window, &client.right, &client.bottom) && host::ClipCursorTo(&client))
            return;
    }
    host::ClipCursorTo(nullptr);
}

void CursorState::SetShape(int32_t index, bool visible)
{
    shape = index >= 0 && index < static_cast<int32_t>(kShapeCount) ? index : -1;
    flags = visible ? (flags | kVisible) : (flags & ~kVisible);
}

void CursorState::HandleMessage(uint32_t message, uint64_t, int64_t lParam)
{
    switch (message) {
    case host::kMsgSize:
        flags |= kSizeChanged;
        break;
    case host::kMsgActivate:
    case host::kMsgExitSizeMove:
        UpdateClip();
        break;
    case host::kMsgSetCursor:
        if (host::LowWord(static_cast<uint64_t>(lParam)) == host::kHitClient)
            ApplyCursor();
        break;
    default:
        break;
    }
}
