#include "game/loop/FatalError.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

void FatalRangeError(const char* what, int64_t value)
{
    std::fprintf(stderr, "fatal: %s %" PRId64 " is out of range\n", what, value);
    std::fflush(stderr);
    std::abort();
}
