#pragma once
// Starts fetching the cache line at `address` for writing, without waiting for it. A line that
// another processor wrote last arrives ready to be written, in one transfer, instead of first
// for reading and then once more for the write; several such fetches overlap.

namespace host {

inline void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__)
    // The compiler's generic hint only asks for the line for reading unless the target is known
    // to have the write form; every x86-64 processor of the program's targets has it (older
    // ones treat the instruction as a no-op).
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1, 3);
#endif
}

}  // namespace host
