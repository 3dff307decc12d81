#pragma once
// Where an image writer's file output goes: an open file of the caller's (the storage layer's
// file writer, a test's buffer). Write answers false when the bytes could not be written.
#include <cstddef>

class ImageOutput {
public:
    virtual ~ImageOutput() = default;
    virtual bool Write(const void* data, size_t size) = 0;
};
