#pragma once
// The results a screenshot or read-back request is called back with.
#include "platform/core/Result.h"

constexpr Result kResultCaptureNoMemory = ResultCode(0x96100000);
// The capture could not be made, recorded or read (its data never became readable).
constexpr Result kResultCaptureFailed = ResultCode(0x96100001);
constexpr Result kResultCaptureFileNotOpened = ResultCode(0x96100002);
// Writing the file failed part-way; the partial file is removed.
constexpr Result kResultCaptureWriteFailed = ResultCode(0x96100003);
