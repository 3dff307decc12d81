#pragma once
// The entry-point tables of the three library stand-ins (internal to host/upscale).
#include <cstddef>

namespace host::upscale {

struct ModuleEntry {
    const char* name;
    void* function;
};

struct ModuleTable {
    const ModuleEntry* entries = nullptr;
    size_t count = 0;
};

ModuleTable StreamlineModuleTable();
ModuleTable FsrModuleTable();
ModuleTable XessModuleTable();

}  // namespace host::upscale
