#pragma once
// How the storage layer's own files report a failure: once, at error level, returning the code,
// so that a failing call reads `return Report("Open", kStorageFileNotFound);`. Included by the
// storage library's .cpp files only.
#include "platform/core/Result.h"

inline Result Report(const char* context, Result code) { return ReportResult(context, nullptr, code, kLevelError); }
