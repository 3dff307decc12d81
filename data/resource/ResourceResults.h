#pragma once
// Result codes of the pack and resource module.
#include "platform/core/Result.h"

constexpr Result kResultResourceNoMemory = ResultCode(0x96080000);
constexpr Result kResultResourceBadArgument = ResultCode(0x96080001);
constexpr Result kResultResourceEmptyPath = ResultCode(0x96080003);
constexpr Result kResultResourceEmptyFile = ResultCode(0x96080005);
constexpr Result kResultResourceEmptyRead = ResultCode(0x96080006);
constexpr Result kResultResourceKindExists = ResultCode(0x96080009);
constexpr Result kResultResourceRuleExists = ResultCode(0x9608000a);
constexpr Result kResultResourceCancelled = ResultCode(0x9608000b);
constexpr Result kResultPackBadHeader = ResultCode(0x9608000d);
constexpr Result kResultResourceNotLoaded = ResultCode(0x9608000e);
constexpr Result kResultPackBadIndex = ResultCode(0x9608000f);
constexpr Result kResultPackMountFailed = ResultCode(0x96080010);
constexpr Result kResultResourceNoStorage = ResultCode(0x96080016);
constexpr Result kResultResourceNoRequest = ResultCode(0x96080017);
constexpr Result kResultResourceRequestOpen = ResultCode(0x96080018);
constexpr Result kResultResourceRequestNotOpen = ResultCode(0x96080019);
constexpr Result kResultResourceGroupExists = ResultCode(0x9608001a);
constexpr Result kResultContentPackMemberFailed = ResultCode(0x9608001d);
