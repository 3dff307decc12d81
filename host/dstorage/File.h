#pragma once
// File: a file opened for the storage queues (read-only, shared for reading). Requests name it as
// their source; positional reads run on the device's worker threads. Thread-safe.
#include "host/dstorage/RefCounted.h"
#include "host/dstorage/StorageApi.h"
#include "host/file/File.h"

#include <cstddef>
#include <cstdint>

namespace host::dstorage {

class File : public RefCounted {
public:
    explicit File(host::FileHandle handle) : m_handle(handle) {}

    HResult GetSize(uint64_t* size) const;
    // Reads exactly `size` bytes at `offset`: a short read is a failure (the file ends early).
    HResult ReadExactly(void* destination, size_t size, uint64_t offset) const;
    // Closes the handle; requests still naming the file fail.
    void Close();

private:
    ~File() override;
    host::FileHandle m_handle;
};

}  // namespace host::dstorage
