#pragma once
// The callback a screenshot or read-back request is completed with: called once, on the render
// worker that completes the request, with the result (0, or a code of gpu/capture's
// CaptureResults.h) and the file path. It travels inside the request's packet, byte for byte.
#include "platform/core/Result.h"
#include "platform/jobs/Callable.h"

using ReadbackCallback = Callable<void(Result result, const char* path)>;
static_assert(sizeof(ReadbackCallback) == 32, "a read-back callback fills the packet's completion bytes");
