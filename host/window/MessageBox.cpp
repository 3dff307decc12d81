#include "host/window/MessageBox.h"

#include "host/window/VideoWindow.h"

#include <atomic>

namespace host {
namespace {
std::atomic<MessageBoxHook> g_hook{nullptr};
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_hook.store(hook);
}

bool ShowMessageBox(WindowHandle owner, const char* title, const char* text, uint32_t flags)
{
    const MessageBoxRequest request{owner, title != nullptr ? title : "", text != nullptr ? text : "", flags};
    if (MessageBoxHook hook = g_hook.load())
        return hook(request);
    SDL_MessageBoxButtonData button{};
    button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    button.buttonid = 1;
    button.text = "OK";
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    if ((flags & kMessageBoxRightToLeft) != 0)
        data.flags |= SDL_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT;
    data.window = VideoWindowOf(owner);
    data.title = request.title;
    data.message = request.text;
    data.numbuttons = 1;
    data.buttons = &button;
    int pressed = 0;
    return SDL_ShowMessageBox(&data, &pressed) == 0;
}

}  // namespace host
