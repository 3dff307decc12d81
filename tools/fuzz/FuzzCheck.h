#pragma once
// FuzzCheck: a fuzz target's own assertion, for promises a parser makes beyond memory safety
// (a decode stays within its room, a row is found by its own key). A broken promise aborts, so
// that the fuzzer keeps the input as a crash like any sanitizer finding.
#include <cstdlib>

inline void FuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}
