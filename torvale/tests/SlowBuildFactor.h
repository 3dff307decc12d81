#pragma once
// How many times slower than the plain build this one runs the program: the sanitizers slow
// start-up down that much, so the times given to a run are multiplied by it.
inline int SlowBuildFactor()
{
#if defined(__SANITIZE_THREAD__)
    return 8;
#elif defined(__SANITIZE_ADDRESS__)
    return 5;
#else
    return 1;
#endif
}
