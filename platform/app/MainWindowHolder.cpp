#include "platform/app/MainWindowHolder.h"

namespace {
MainWindowHolder* g_holder = nullptr;
}

MainWindowHolder::MainWindowHolder()
{
    g_holder = this;
}

MainWindowHolder::~MainWindowHolder()
{
    // The splash window closes here once it exists.
    if (g_holder == this)
        g_holder = nullptr;
}

MainWindowHolder* MainWindowHolder::Get()
{
    return g_holder;
}
