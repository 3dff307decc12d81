#include "entity/scene/ScriptServices.h"

#include <new>

#include "entity/scene/EventHold.h"
#include "entity/scene/SceneControllerList.h"
#include "entity/scene/SceneOptionList.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "platform/core/Result.h"

bool InstallScriptServices(ScriptSystem& scripts, AllocatorRef* allocator)
{
    auto* flags = new (std::nothrow) ScriptRequestFlags(allocator);
    auto* hold = new (std::nothrow) EventHold();
    auto* controllers = new (std::nothrow) SceneControllerList();
    auto* options = new (std::nothrow) SceneOptionList();
    if (flags == nullptr || hold == nullptr || controllers == nullptr || options == nullptr) {
        delete flags;
        delete hold;
        delete controllers;
        delete options;
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return false;
    }
    scripts.AdoptSubManager(ScriptSystem::kRequestFlagsSlot, flags);
    scripts.AdoptSubManager(ScriptSystem::kBusyStateSlot, hold);
    scripts.AdoptSceneControllerList(controllers);
    scripts.AdoptSceneOptionList(options);
    return true;
}
