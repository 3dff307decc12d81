#pragma once
// GraphicsModule: the renderer's module object. Its start-up creates the data-table manager
// (the tables must exist before the world systems) and registers the text resource kind.
// Main thread only.
#include "platform/core/Result.h"

class Resource;

class GraphicsModule
{
public:
    // Creates the data-table manager when none exists, then registers the "pzd" kind.
    static Result Initialize();
};

// Factory of the "pzd" text files: a plain resource whose path has language variants.
Resource* CreateTextResource(void* bound, void* userData);
