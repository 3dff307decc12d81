#pragma once
// Result codes of the storage layer (module 05).
#include "platform/core/Result.h"

constexpr Result kStorageExists = ResultCode(0x96050000);
constexpr Result kStorageBadArgument = ResultCode(0x96050001);
constexpr Result kStorageBadAccessMode = ResultCode(0x96050002);
constexpr Result kStorageNoHandle = ResultCode(0x96050003);
constexpr Result kStorageFileNotFound = ResultCode(0x96050004);
constexpr Result kStorageOutOfMemory = ResultCode(0x96050006);
constexpr Result kStorageEmptyFile = ResultCode(0x96050008);
constexpr Result kStorageOffsetBeyondEnd = ResultCode(0x96050009);
constexpr Result kStorageFolderNotCreated = ResultCode(0x96050010);
constexpr Result kStorageNotOpen = ResultCode(0x96050012);
constexpr Result kStorageNoNameIndex = ResultCode(0x96050014);
constexpr Result kStorageNotFound = ResultCode(0x96050015);
constexpr Result kStorageTooManyThreads = ResultCode(0x96050019);
constexpr Result kStorageNoQueue = ResultCode(0x9605001A);
constexpr Result kStorageNoFactory = ResultCode(0x9605001B);
constexpr Result kThreadStartFailed = ResultCode(0x96020003);
constexpr Result kGeneralBadArgument = ResultCode(0x96000002);
