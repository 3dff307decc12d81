#pragma once
// 32-bit FNV-1 hashes (multiply by 16777619, then exclusive-or the byte; start 0x811C9DC5).
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFnv1Start = 0x811C9DC5u;
constexpr uint32_t kFnv1Prime = 16777619u;

// The resource path hash: reads the path lower-cased with '\\' as '/', skips a separator that
// directly follows a separator and sign-extends each byte, so that a path hashes like its
// normalised form. The empty text (and null) hash to kFnv1Start.
uint32_t HashResourcePath(const char* text);

// The pack name hash: plain FNV-1 over `length` bytes taken as unsigned.
uint32_t HashName(const char* bytes, size_t length);
