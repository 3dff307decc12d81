#include "data/storage/FileReader.h"

#include "data/path/PathMemory.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/StorageSystem.h"

#include <cstring>
#include <new>

Result CreateFileReader(FileReader** reader)
{
    if (reader == nullptr) return kStorageBadArgument;
    Allocator* allocator = GetPathAllocator();
    void* storage = AllocatePathMemory(sizeof(FileReader), allocator, alignof(FileReader));
    if (storage == nullptr) return Report("CreateFileReader", kStorageOutOfMemory);
    *reader = new (storage) FileReader();
    (*reader)->m_selfAllocator = allocator;
    return kResultOk;
}

void DestroyFileReader(FileReader* reader)
{
    if (reader == nullptr) return;
    reader->Close();
    Allocator* allocator = reader->m_selfAllocator;
    reader->~FileReader();
    FreePathMemory(reader, sizeof(FileReader), allocator);
}

Result FileReader::Open(const char* name, StorageOpenMode mode)
{
    if (m_open) return kResultOk;
    if (name == nullptr) return Report("FileReader::Open", kStorageBadArgument);
    std::strncpy(m_name, name, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
    m_buffer = nullptr;
    m_bufferSize = 0;
    m_bufferAllocator = nullptr;
    m_position = 0;
    m_open = true;
    m_mode = mode;
    m_file.SetQueueKind(1);
    Result r;
    StorageSystem* storage = StorageSystem::Get();
    StoragePack* pack = nullptr;
    const PackEntry* entry = mode == StorageOpenMode::Read && storage ? storage->FindInPacks(name, &pack) : nullptr;
    if (entry) {
        m_file.SetPackMember(pack, entry, entry->fileSize, entry->dataOffset);
        r = pack->OpenMember(&m_file);
        if (Failed(r)) Report("FileReader::Open", r);
    } else {
        r = m_file.Open(name, mode);
    }
    if (Failed(r)) m_open = false;
    return r;
}

uint64_t FileReader::GetSize(const char* name)
{
    StorageSystem* storage = StorageSystem::Get();
    StoragePack* pack = nullptr;
    if (name && storage) {
        if (const PackEntry* entry = storage->FindInPacks(name, &pack)) return entry->fileSize;
    }
    if (m_file.IsOpen()) {
        if (m_file.Pack()) return m_file.Size();
        if (Failed(m_file.QuerySize())) return 0;
        return m_file.Size();
    }
    StorageFile look;
    if (Failed(look.OpenWin32(name, StorageOpenMode::Read)) || Failed(look.QuerySize())) return 0;
    const uint64_t size = look.Size();
    look.Close();
    return size;
}

Result FileReader::ReadInto(void* destination, uint64_t count, uint64_t offset)
{
    if (!m_open) return Report("FileReader::ReadInto", kStorageNotOpen);
    if (destination == nullptr || count == 0) return Report("FileReader::ReadInto", kStorageBadArgument);
    m_position = offset;
    if (m_file.Pack()) return m_file.Pack()->ReadMember(&m_file, destination, offset, count, m_file.Entry());
    uint64_t position = offset;
    return m_file.ReadAt(destination, count, &position);
}

Result FileReader::Write(const void* data, uint64_t count)
{
    if (!m_open) return Report("FileReader::Write", kStorageNotOpen);
    return m_file.WriteAt(data, count, &m_position);
}

Result FileReader::ReadWhole(uint64_t size, Allocator* allocator)
{
    if (!m_open) return kStorageNotOpen;
    if (size == 0) return kStorageEmptyFile;
    if (allocator == nullptr) return kStorageBadArgument;
    uint64_t bytes = size;
    if (m_sizeAlignment) bytes = (bytes + m_sizeAlignment - 1) / m_sizeAlignment * m_sizeAlignment;
    auto* buffer = static_cast<uint8_t*>(AllocatePathMemory(bytes, allocator, m_bufferAlignment ? m_bufferAlignment : 8));
    if (buffer == nullptr) return kStorageOutOfMemory;
    const Result r = ReadInto(buffer, size, 0);
    if (Failed(r)) {
        FreePathMemory(buffer, bytes, allocator);
        return r;
    }
    if (m_buffer) FreePathMemory(m_buffer, m_bufferSize, m_bufferAllocator);
    m_buffer = buffer;
    m_bufferSize = bytes;
    m_bufferAllocator = allocator;
    return kResultOk;
}

Result FileReader::CloseFile()
{
    m_open = false;
    const Result r = m_file.Close();
    if (Failed(r) && m_file.Pack()) {
        Report("FileReader::CloseFile", r);
        return kResultOk;
    }
    return r;
}

Result FileReader::Close()
{
    if (m_buffer) FreePathMemory(m_buffer, m_bufferSize, m_bufferAllocator);
    m_buffer = nullptr;
    m_bufferSize = 0;
    m_bufferAllocator = nullptr;
    return CloseFile();
}
