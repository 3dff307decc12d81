#include "entity/scene/ScriptServices.h"

#include <new>

#include "entity/scene/EventHold.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "platform/core/Result.h"

bool InstallScriptServices(ScriptSystem& scripts, AllocatorRef* allocator)
{
    auto* flags = new (std::nothrow) ScriptRequestFlags(allocator);
    auto* hold = new (std::nothrow) EventHold();
    if (flags == nullptr || hold == nullptr) {
        delete flags;
        delete hold;
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return false;
    }
    scripts.AdoptSubManager(ScriptSystem::kRequestFlagsSlot, flags);
    scripts.AdoptSubManager(ScriptSystem::kBusyStateSlot, hold);
    return true;
}
