#pragma once
// Small file helpers on UTF-8 paths with the retries the platform's file sharing calls for,
// and the four-digit name builder. Stateless; callable from any thread.
#include "host/file/File.h"
#include "platform/core/Result.h"

#include <cstdint>

// A host file error as a result code: 0xA1000000 plus the error number.
constexpr Result SystemErrorResult(uint32_t error) { return ResultCode(0xA1000000u + error); }
constexpr Result kListingEnd = ResultCode(0x96000004);

// The attributes of FileSystem.h, host::kInvalidAttributes when the path does not exist.
uint32_t GetFileAttributesUtf8(const char* path);
bool SetFileAttributesUtf8(const char* path, uint32_t attributes);

// Opens; while the open fails with a sharing violation it is tried again after 250 ms, at most
// five attempts in all.
host::FileHandle CreateFileRetrying(const char* path, uint32_t access, uint32_t share,
                                    host::FileCreation creation, uint32_t flags);
// CreateFileRetrying with read sharing.
host::FileHandle OpenFileUtf8(const char* path, uint32_t access, host::FileCreation creation, uint32_t flags);
// Deletes; while that fails with access denied it is tried again after 250 ms, at most five
// attempts. The last attempt's answer is returned.
bool DeleteFileUtf8(const char* path);
// Copies, overwriting an existing target.
bool CopyFileUtf8(const char* from, const char* to);

// Copies the template (at most 95 characters) into the 96-byte record and writes the number
// (taken as 16 bits) as four digits at bytes 38 to 41.
void WriteFourDigitSuffix(const char* templateText, uint32_t number, char* out);

// How long the retrying helpers wait between attempts (a setting so tests can shorten it).
void SetFileRetryDelayMilliseconds(uint32_t milliseconds);
