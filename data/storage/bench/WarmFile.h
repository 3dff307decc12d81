#pragma once
// Reads a whole file once so that the benchmarks that follow read it from the page cache.
#include "host/file/File.h"

#include <string>
#include <vector>

inline void WarmFile(const std::string& path)
{
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    std::vector<uint8_t> buffer(8u << 20);
    size_t got = 0;
    for (uint64_t at = 0; host::ReadFileAt(f, buffer.data(), buffer.size(), at, &got) && got; at += got) {
    }
    host::CloseFile(f);
}
