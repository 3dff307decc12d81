#pragma once
// GpuFrameCheck: a run of recorded frames on the started device whose outcome is known exactly.
// Each frame clears the main window's scene and a small texture, copies the texture with a
// dispatch of the built-in compute copy, copies that copy whole, and draws the result into the
// scene's top-left corner with the built-in full-screen copy shaders, with split points between
// the steps so that several render workers translate one frame. Afterwards the presented image
// must show the texture's colour in that corner and the scene's clear colour elsewhere, no draw
// or dispatch may have been refused or skipped, and the device's validator must have reported
// nothing. The program runs it at start-up when asked to; main thread, between frames.
#include "platform/core/Result.h"

#include <cstdint>

class GpuDevice;

constexpr Result kResultGpuFrameCheckFailed = ResultCode(0x9610000c);

// The size of the corner the check draws into, in pixels.
constexpr uint32_t kGpuFrameCheckCorner = 16;

// Runs `frames` frames (at least one); kResultOk when everything came out as expected, else
// kResultGpuFrameCheckFailed with what differed reported, or the reason the check could not run
// (no native device, no main window).
Result RunGpuFrameCheck(GpuDevice& device, uint32_t frames);
