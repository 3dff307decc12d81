#pragma once
// The process-wide memory-saving flag: set when available physical memory runs low (or by
// the start-up options), read by any thread that can hold back memory. The platform tick
// changes it on the main thread with atomic exchanges.
#include <cstdint>

bool IsMemorySavingMode();
// Sets the flag (0 or 1) and returns its previous value.
int32_t ExchangeMemorySavingMode(int32_t value);
