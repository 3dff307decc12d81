#pragma once
// GraphicsModule: the renderer's module object. Its start-up creates the data-table manager
// (the tables must exist before the world systems), registers the text resource kind and starts
// the physics world system; its shutdown stops physics and releases the manager again.
// Main thread only.
#include "platform/core/Result.h"

class Resource;

class GraphicsModule
{
public:
    // Creates the data-table manager when none exists, registers the "pzd" kind, then starts
    // physics (0x96130003 or 0x96130005 when that fails).
    static Result Initialize();
    // Releases the data-table manager: every table gives its resource back while the resource
    // manager still runs. After the game's own shutdown.
    static void Shutdown();
};

// Factory of the "pzd" text files: a plain resource whose path has language variants.
Resource* CreateTextResource(void* bound, void* userData);
