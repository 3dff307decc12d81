#include "physics/ik/IkRigLibrary.h"

namespace {
bool g_running = false;
}  // namespace

bool IkRigLibrary::StartUp()
{
    g_running = true;
    return true;
}

void IkRigLibrary::ShutDown()
{
    g_running = false;
}

bool IkRigLibrary::IsRunning()
{
    return g_running;
}
