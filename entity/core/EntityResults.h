#pragma once
// Result codes the entity core reports.
#include "platform/core/Result.h"

// A fixed pool (entity records, components) has no free block.
constexpr Result kResultPoolExhausted = ResultCode(0x96020000);
// Every entity serial number has been issued.
constexpr Result kResultEntityIdsExhausted = ResultCode(0x96150000);
