// The pipeline cache's library file: opening it at start-up, saving it while the program runs and
// writing it back at shutdown.
#include "gpu/pipeline/PipelineCache.h"

#include "gpu/pipeline/PrecompileSetHolder.h"

#include "host/file/FileSystem.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Where a save writes the next library before it takes the file's name.
std::string PendingLibraryPath(const std::string& path)
{
    return path + ".new";
}

}  // namespace

PipelineCache::PipelineCache() = default;

PipelineCache::~PipelineCache() = default;

PipelinePrecompileSet* PipelineCache::PrecompileSet() const
{
    return m_precompile != nullptr ? m_precompile->Set() : nullptr;
}

uint64_t PipelineCache::PrecompileCheckValue() const
{
    return m_precompile != nullptr ? m_precompile->CheckValue() : 0;
}

void PipelineCache::LoadPrecompileSet(bool stored)
{
    if (m_precompile == nullptr)
        return;
    PipelinePrecompileSet* set = m_precompile->Set();
    if (set == nullptr) {
        ReportResult("PipelineCache::Initialize", nullptr, kResultPrecompileFileInvalid, kLevelError);
        return;
    }
    // A stored library preloads from now on; a new one is filled by the compile workers first.
    if (Succeeded(set->Load(!stored)) && stored)
        set->StartPreloadWorkers();
}

bool PipelineCache::OpenLibrary(const PipelineLibraryLocation& location, bool* stored)
{
    *stored = false;
    const std::string path = PipelineLibraryPath(location);
    // Mode 3 starts with an empty library whatever the file holds.
    if (m_flag != 3 && m_file.Map(path, kPipelineLibraryHeaderBytes)) {
        // Mode 1 accepts only a library built against this precompile file.
        const bool demand = m_flag == 1 && m_precompile != nullptr;
        const uint64_t size =
            StoredPipelineLibrarySize(m_file.Data(), m_file.MappedSize(), demand, PrecompileCheckValue());
        if (size != 0) {
            const host::gpu::HResult result =
                m_device->CreatePipelineLibrary(m_file.Data() + kPipelineLibraryHeaderBytes, size, &m_library);
            if (!host::gpu::Failed(result)) {
                *stored = true;
                return true;
            }
            m_report(result);
            m_library = nullptr;
            if (result == host::gpu::kUnsupported) {
                // The device cannot use libraries at all: start-up ends, the file stays as it is.
                m_file.Unmap(false);
                return false;
            }
        }
    }
    // No valid library (or one the device refused): the file starts again, empty. A file that
    // could not be opened (another process holds it) is left alone and nothing is written.
    if (m_file.HasView() || m_flag == 3) {
        m_file.Unmap(true);
        m_file.Map(path, kPipelineLibraryHeaderBytes);
    }
    const host::gpu::HResult result = m_device->CreatePipelineLibrary(nullptr, 0, &m_library);
    if (host::gpu::Failed(result)) {
        m_report(result);
        m_library = nullptr;
        return false;
    }
    return true;
}

bool PipelineCache::SaveLibrary()
{
    PipelinePrecompileSet* set = PrecompileSet();
    if (set != nullptr)
        set->StopCompileWorkers();
    const bool saved = WriteAndReplaceLibrary();
    // The preloads start whether or not anything was written.
    if (set != nullptr)
        set->StartPreloadWorkers();
    return saved;
}

bool PipelineCache::WriteAndReplaceLibrary()
{
    if (m_device == nullptr || m_library == nullptr || !m_file.HasView())
        return false;
    const std::string path = m_file.Path();
    const std::string pending = PendingLibraryPath(path);
    // The new bytes go to a file of their own: the old library may still read its own. Loads and
    // stores wait while the library is written and replaced, so that none is lost in between.
    PipelineLibraryFile next;
    host::gpu::PipelineLibrary* old = nullptr;
    {
        std::unique_lock library(m_libraryLock);
        const uint64_t size = m_library->GetSerializedSize();
        host::DeletePath(pending.c_str());
        if (!next.Map(pending, kPipelineLibraryHeaderBytes + size))
            return false;
        if (host::gpu::Failed(m_library->Serialize(next.Data() + kPipelineLibraryHeaderBytes, size))) {
            next.Unmap(true);
            return false;
        }
        WritePipelineLibraryHeader(next.Data(), size, PrecompileCheckValue());
        host::gpu::PipelineLibrary* created = nullptr;
        const host::gpu::HResult result =
            m_device->CreatePipelineLibrary(next.Data() + kPipelineLibraryHeaderBytes, size, &created);
        if (host::gpu::Failed(result)) {
            m_report(result);
            next.Unmap(true);
            return false;
        }
        if (!next.Flush() || !host::MovePath(pending.c_str(), path.c_str(), true)) {
            created->Release();
            next.Unmap(true);
            return false;
        }
        old = m_library;
        m_library = created;
        m_file.Swap(next);
    }
    // No load can be under way in the old library now: it and its view go.
    old->Release();
    next.Unmap(false);
    return true;
}

void PipelineCache::WriteLibraryAtShutdown()
{
    if (m_library == nullptr || !m_file.HasView())
        return;
    const uint64_t size = m_library->GetSerializedSize();
    bool written = false;
    if (m_file.MappedSize() < kPipelineLibraryHeaderBytes + size) {
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
        if (buffer != nullptr && !host::gpu::Failed(m_library->Serialize(buffer.get(), size))) {
            m_file.Flush();
            const std::string path = m_file.Path();
            if (m_file.Map(path, kPipelineLibraryHeaderBytes + size)) {
                std::memcpy(m_file.Data() + kPipelineLibraryHeaderBytes, buffer.get(), size);
                written = true;
            }
        }
    } else {
        written = !host::gpu::Failed(m_library->Serialize(m_file.Data() + kPipelineLibraryHeaderBytes,
                                                          m_file.MappedSize() - kPipelineLibraryHeaderBytes));
    }
    if (written) {
        WritePipelineLibraryHeader(m_file.Data(), size, PrecompileCheckValue());
        m_file.Flush();
    }
    m_file.Unmap(false);
}
