#include "data/resource/FileReadRequest.h"

#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StorageSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

FileReadRequest::FileReadRequest() = default;

FileReadRequest::~FileReadRequest()
{
    FreePrefetch();
    if (m_file)
        m_file->Close();
}

void FileReadRequest::FreePrefetch()
{
    FreeResourceMemory(nullptr, m_prefetch);
    m_prefetch = nullptr;
    m_prefetchSize = 0;
}

Result FileReadRequest::Resolve(std::string* name, uint64_t* size, const char* path, uint8_t pathFlags,
                                bool searchLoose, const char* folder)
{
    StorageSystem* storage = StorageSystem::Get();
    if (!storage)
        return kResultResourceNoStorage;
    auto file = std::make_unique<StorageFile>();
    file->SetAccess(StorageAccess::Decide);
    file->SetOpenOnLookup(true);
    std::string resolved;
    Result r;
    if (folder && *folder) {
        const std::string full = std::string(folder) + "/" + path;
        r = storage->ResolvePath(&resolved, full.c_str(), pathFlags, StorageFolder::None, false, searchLoose, file.get());
    } else {
        r = storage->ResolvePath(&resolved, path, pathFlags, StorageFolder::ContentRoot, false, searchLoose, file.get());
    }
    m_packNumber = file->Pack() ? static_cast<int32_t>(file->Pack()->RegistrationNumber()) : -1;
    if (Failed(r))
        return r;
    if (file->Pack() == nullptr && file->Access() == StorageAccess::Win32 && !file->IsOpen()) {
        // Found but not opened on lookup: the file is there and refuses to open (no rights, or
        // not a regular file). Its own code, not an empty or missing file.
        r = file->OpenWin32(resolved.c_str(), StorageOpenMode::Read);
        if (Failed(r))
            return r;
        file->QuerySize();
    }
    if (size)
        *size = file->Size();
    m_prefetchLimit = file->Size() <= kPrefetchLimit ? file->Size() : 0;
    if (m_file)
        m_file->Close();
    m_file = std::move(file);
    if (name)
        *name = std::move(resolved);
    return ResourceReadRequest::kComplete;
}

Result FileReadRequest::EnsureOpen(const char* name)
{
    if (!m_file)
        m_file = std::make_unique<StorageFile>();
    if (m_file->IsOpen() || m_file->Pack())
        return 0;
    return m_file->OpenForRead(name);
}

int32_t FileReadRequest::Open(const char* name)
{
    const Result opened = EnsureOpen(name);
    if (Failed(opened))
        return opened;
    if (m_prefetchLimit != 0 && !m_prefetch) {
        auto* block = static_cast<uint8_t*>(AllocateResourceMemory(nullptr, m_prefetchLimit, 16));
        // A failed prefetch only costs the reads their shortcut.
        if (block && Succeeded(m_file->Read(block, m_prefetchLimit, 0, true))) {
            m_prefetch = block;
            m_prefetchSize = m_prefetchLimit;
        } else {
            FreeResourceMemory(nullptr, block);
        }
    }
    return kComplete;
}

int32_t FileReadRequest::Read(void* destination, uint64_t count, uint64_t offset)
{
    if (count == 0)
        return ReportResult("FileReadRequest::Read", nullptr, kResultResourceEmptyRead, kLevelError);
    auto* out = static_cast<uint8_t*>(destination);
    if (m_prefetch && offset < m_prefetchSize) {
        const uint64_t part = std::min(count, m_prefetchSize - offset);
        std::memcpy(out, m_prefetch + offset, part);
        out += part;
        offset += part;
        count -= part;
        if (count == 0)
            return kComplete;
    }
    if (!m_file)
        return kResultResourceNoRequest;
    const Result r = m_file->Read(out, count, offset, true);
    return Failed(r) ? r : kComplete;
}

int32_t FileReadRequest::ReadAll(uint8_t** block, const char* name, Allocator* allocator, uint64_t allocationSize,
                                 uint64_t readSize, uint64_t offset)
{
    if (readSize == 0)
        return kResultResourceEmptyRead;
    auto* bytes = static_cast<uint8_t*>(AllocateResourceMemory(allocator, std::max(allocationSize, readSize), 16));
    if (!bytes)
        return ReportResult(name, nullptr, kResultResourceNoMemory, kLevelError);
    Result r = EnsureOpen(name);
    if (Succeeded(r))
        r = m_file->Read(bytes, readSize, offset, true);
    if (Failed(r)) {
        FreeResourceMemory(allocator, bytes);
        return r;
    }
    *block = bytes;
    return kComplete;
}

int32_t FileReadRequest::Close()
{
    FreePrefetch();
    if (m_file && m_file->IsOpen()) {
        const Result r = m_file->Close();
        if (Failed(r))
            return r;
    }
    return kComplete;
}

bool FileReadRequest::Poll(Result* result)
{
    if (result)
        *result = 0;
    return true;
}
