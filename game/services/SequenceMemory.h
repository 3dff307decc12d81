#pragma once
// Where the command-sequence pools take their bookkeeping and regions from: the memory manager's
// small shared heap (bookkeeping) and default shared heap (regions) while a memory manager runs,
// otherwise one malloc-backed allocator kept for the whole run (tests, tools). Main thread.
class Allocator;

Allocator* GetSequenceBackingAllocator();
Allocator* GetSequencePageSource();
