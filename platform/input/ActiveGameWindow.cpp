#include "platform/input/ActiveGameWindow.h"

#include "host/window/WindowSystem.h"

namespace {
ActiveGameWindowQuery g_query = nullptr;
}

host::WindowHandle ActiveGameWindow()
{
    return g_query != nullptr ? g_query() : host::GetActiveHostWindow();
}

void SetActiveGameWindowQuery(ActiveGameWindowQuery query)
{
    g_query = query;
}
