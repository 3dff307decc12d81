#pragma once
// Allocation of the tables' arrays from the allocator the manager hands them.
#include <cstddef>

class Allocator;

void* TableAllocate(Allocator* allocator, size_t size, size_t alignment) noexcept;
void TableFree(Allocator* allocator, void* block) noexcept;
