#include "host/dstorage/File.h"

#include "host/error/ErrorNumbers.h"
#include "host/file/FileError.h"

namespace host::dstorage {

File::~File() { Close(); }

void File::Close()
{
    if (m_handle != host::kInvalidFile) host::CloseFile(m_handle);
    m_handle = host::kInvalidFile;
}

HResult File::GetSize(uint64_t* size) const
{
    if (m_handle == host::kInvalidFile) return kInvalidArg;
    if (!host::GetFileSizeOf(m_handle, size)) return SystemErrorHResult(host::GetLastFileError());
    return kOk;
}

HResult File::ReadExactly(void* destination, size_t size, uint64_t offset) const
{
    if (m_handle == host::kInvalidFile) return kInvalidArg;
    size_t got = 0;
    if (!host::ReadFileAt(m_handle, destination, size, offset, &got)) return SystemErrorHResult(host::GetLastFileError());
    if (got != size) return SystemErrorHResult(host::kErrorHandleEof);
    return kOk;
}

}  // namespace host::dstorage
