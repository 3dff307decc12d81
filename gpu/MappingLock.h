#pragma once
// The non-blocking lock word of a buffer or texture subresource mapping: 1 idle, 0 held by one
// writer, n > 1 held by n - 1 readers. Taking never waits: a lock that is not free at once is
// refused. Any thread.
#include <atomic>
#include <cstdint>

constexpr uint32_t kMapRead = 1;
constexpr uint32_t kMapWrite = 2;

// Takes the lock for `mode`; false (the word unchanged) when it is busy or the mode is invalid.
bool TryTakeMappingLock(std::atomic<int32_t>& word, uint32_t mode);
// Gives back one hold; answers the word's value before the release (1: nothing was held).
int32_t ReleaseMappingLock(std::atomic<int32_t>& word);
