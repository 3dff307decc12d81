#pragma once
// What the upscaling library stand-in answers and what it was last given, for tests. Calls are
// recorded in CallLog(): xessGetVersion, xessD3D12CreateContext, xessIsOptimalDriver,
// xessD3D12Init (width, height, quality setting, flags), xessGetOptimalInputResolution (width,
// height, quality setting), xessSetVelocityScale (x x 1000, y x 1000), xessD3D12Execute (input
// width, input height, reset, mask present), xessDestroyContext.
#include "host/upscale/XessApi.h"

namespace host::upscale {

struct XessFakeControl {
    // Answers.
    xess::Version version{1, 3, 0};
    bool failVersion = false;
    bool failCreate = false;
    bool failInit = false;
    bool failOptimal = false;

    // What it was given.
    xess::InitParams init;
    float velocityScale[2] = {};
    xess::ExecuteParams execute;
    uint32_t liveContexts = 0;
};

XessFakeControl& XessFake();
void ResetXessFake();

}  // namespace host::upscale
