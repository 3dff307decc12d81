#pragma once
// What the effects library stand-in answers and what it was last given, for tests. Calls are
// recorded in CallLog(): ffxCreateContext (desc type, flags, width, height), ffxConfigure (desc
// type, enabled or resource present, rectangle x, rectangle width), ffxDispatch (desc type,
// render width, render height, frame id), ffxQuery (mode, display width, display height),
// ffxDestroyContext (the kind of context).
#include "host/upscale/FsrApi.h"

namespace host::upscale {

struct FsrFakeControl {
    // Answers.
    bool failCreateUpscale = false;
    bool failCreateFrameGeneration = false;
    bool failCreateSwapChain = false;
    bool failQuery = false;
    // A render resolution to answer in place of display / the mode's ratio (0: computed).
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;

    // What it was given.
    fsr::CreateUpscale createUpscale;
    fsr::CreateFrameGeneration createFrameGeneration;
    fsr::ConfigureFrameGeneration configureFrameGeneration;
    fsr::DispatchUpscale dispatchUpscale;
    fsr::DispatchFrameGenerationPrepare dispatchPrepare;
    bool swapChainUiResource = false;
    uint32_t liveContexts = 0;
    uint32_t swapChainsMade = 0;
};

FsrFakeControl& FsrFake();
void ResetFsrFake();

}  // namespace host::upscale
