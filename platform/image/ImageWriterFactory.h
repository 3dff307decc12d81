#pragma once
// The choice of image writer by screenshot format number: 0 BMP, 1 JPEG, 2 PNG, 5 JPEG XR,
// 6 JPEG XL; 3 makes no writer and succeeds.
#include "platform/core/Result.h"
#include "platform/image/CpuImage.h"

#include <memory>

// The format's library is not present on this system.
constexpr Result kResultImageWriterUnavailable = ResultCode(0x960d0009);
// No writer has this format number.
constexpr Result kResultImageFormatUnknown = ResultCode(0x960d000a);

// Makes the writer of `format` with the request's quality; `*writer` stays null for format 3.
Result CreateImageWriter(uint32_t format, uint8_t quality, std::unique_ptr<CpuImage>* writer);
