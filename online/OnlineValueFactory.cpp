#include "online/OnlineValueFactory.h"

#include <new>

namespace {
OnlineValueFactory* g_factory = nullptr;
}

OnlineValueFactory* OnlineValueFactory::Get()
{
    return g_factory;
}

Result OnlineValueFactory::Create()
{
    if (g_factory != nullptr)
        return kResultOnlineExists;
    g_factory = new (std::nothrow) OnlineValueFactory();
    if (g_factory == nullptr)
        return ReportResult("", nullptr, kResultOnlineNoMemory, kLevelError);
    return kResultOk;
}

void OnlineValueFactory::Destroy()
{
    delete g_factory;
    g_factory = nullptr;
}
