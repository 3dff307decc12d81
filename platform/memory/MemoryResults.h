#pragma once
// Result codes of the memory system (module 03).
#include "platform/core/Result.h"

constexpr Result kMemoryAlreadyInitialized = ResultCode(0x96030000);
constexpr Result kMemoryOutOfMemory = ResultCode(0x96030001);
constexpr Result kMemoryNoLock = ResultCode(0x96030002);
constexpr Result kMemoryNoRegion = ResultCode(0x96030003);
constexpr Result kMemoryNoDescriptors = ResultCode(0x96030004);
constexpr Result kMemoryNotSupported = ResultCode(0x96030007);
// A container asked to hold more elements than its count can express.
constexpr Result kMemoryLengthError = ResultCode(0x96030009);
constexpr Result kMemoryReferencesRemain = kResultCountedObjectDestroyed;

// Reports a memory-system failure at error level through the result log. Returns `code`.
inline Result ReportMemoryResult(const char* context, Result code)
{
    return ReportResult(context, nullptr, code, kLevelError);
}
