#pragma once
// EntityId: the 32-bit name of an entity; 0 means none. The low 25 bits are a serial number
// (1 to 0x1FFFFFF), the top 7 bits a generation: fresh ids run from 0x02000001 to 0x03FFFFFF,
// and a freed id comes back only as (old id + 0x02000000).
#include <cstdint>

using EntityId = uint32_t;

constexpr EntityId kNoEntity = 0;
constexpr EntityId kFirstEntityId = 0x02000001u;
constexpr EntityId kEntityGenerationStep = 0x02000000u;
constexpr uint32_t kLastEntitySerial = 0x1FFFFFFu;
