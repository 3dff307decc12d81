#pragma once
// Where the live lists and id maps of the component managers take their memory: the memory
// system's default shared allocator, or the C heap when no memory system runs (tests, tools).
// The taker keeps the allocator it was answered and gives the block back to it. Any thread.
#include <cstdint>

class Allocator;

// `*from` receives the allocator (null for the C heap).
void* AllocateComponentStorage(uint64_t bytes, Allocator** from);
void FreeComponentStorage(void* block, uint64_t bytes, Allocator* from);
